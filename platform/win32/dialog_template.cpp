// Reader of classic dialog templates (little-endian words, UTF-16 strings,
// items aligned to four bytes) and of the DIBs that bitmap resources hold.
#include "platform/win32/dialog_template.h"

namespace win32 {

namespace {

// A bounds-checked cursor over the bytes. After the first short read ok_ stays false, and later
// reads return 0 or an empty string, so callers need to check ok() only once at the end.
class Reader {
public:
    Reader(const BYTE* data, DWORD size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    DWORD offset() const { return at_; }

    WORD word() {
        if (!need(2)) return 0;
        WORD v = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return v;
    }
    // Template coordinates are signed 16-bit values.
    int16_t shortValue() { return static_cast<int16_t>(word()); }
    DWORD dword() {
        DWORD lo = word();
        DWORD hi = word();
        return lo | (hi << 16);
    }
    void alignTo4() {
        // Rounds the offset, counted from the start of the template, up to a multiple of four: 13
        // becomes 16, and 16 stays 16.
        const DWORD next = (at_ + 3) & ~DWORD(3);
        if (next > size_) {
            ok_ = false;
            return;
        }
        at_ = next;
    }
    void skip(DWORD n) {
        if (need(n)) at_ += n;
    }

    // A zero-terminated UTF-16 string, as UTF-8.
    std::string string() {
        std::string out;
        for (;;) {
            WORD c = word();
            if (!ok_ || c == 0) return out;
            DWORD cp = c;
            if (c >= 0xD800 && c < 0xDC00) {
                WORD low = word();
                if (!ok_) return out;
                // A high surrogate is joined with the low one that follows it: D83D DE00 gives
                // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired high surrogate becomes
                // U+FFFD and also consumes the next word.
                cp = (low >= 0xDC00 && low < 0xE000) ? 0x10000 + ((DWORD(c) - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
            }
            appendUtf8(&out, cp);
        }
    }

    // A string or, after 0xFFFF, an ordinal; an empty string for 0x0000.
    void stringOrOrdinal(std::string* text, int* ordinal) {
        *ordinal = -1;
        if (!need(2)) return;
        // Peeks at the word without consuming it, so a non-marker word is read again as the first
        // character of the string, and 0x0000 yields an empty string.
        const WORD first = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
        if (first == 0xFFFF) {
            at_ += 2;
            *ordinal = word();
            return;
        }
        *text = string();
    }

private:
    // Encodes one code point in one to four UTF-8 bytes according to its range: 0xE9 becomes 0xC3
    // 0xA9.
    static void appendUtf8(std::string* out, DWORD cp) {
        if (cp < 0x80) {
            out->push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    bool need(DWORD n) {
        // Comparing with size_ - at_ rather than at_ + n cannot wrap around, because at_ never
        // passes size_.
        if (!ok_ || n > size_ - at_) {
            ok_ = false;
            return false;
        }
        return true;
    }

    const BYTE* data_;
    DWORD size_;
    DWORD at_ = 0;
    bool ok_ = true;
};

// The top byte is widened to DWORD before the shift, so a byte of 0x80 or more is not shifted into
// the sign bit of an int.
DWORD le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24); }

}  // namespace

bool parseDialogTemplate(const BYTE* data, DWORD size, DialogTemplate* out) {
    if (!data || !out) return false;
    Reader r(data, size);
    DialogTemplate t;
    t.style = r.dword();
    r.dword();  // extended style
    const WORD count = r.word();
    t.x = r.shortValue();
    t.y = r.shortValue();
    t.cx = r.shortValue();
    t.cy = r.shortValue();
    std::string ignored;
    int ordinal = -1;
    // The menu and the window class are read only to get past them, and their values are thrown
    // away.
    r.stringOrOrdinal(&ignored, &ordinal);  // menu
    r.stringOrOrdinal(&ignored, &ordinal);  // window class
    t.caption = r.string();
    if (t.style & DS_SETFONT) {
        t.pointSize = r.word();
        t.font = r.string();
    }
    for (WORD i = 0; i < count && r.ok(); ++i) {
        // Each item starts on a four-byte boundary of the template.
        r.alignTo4();
        DialogItem item;
        item.style = r.dword();
        item.exStyle = r.dword();
        item.x = r.shortValue();
        item.y = r.shortValue();
        item.cx = r.shortValue();
        item.cy = r.shortValue();
        const WORD id = r.word();
        // Id 0xFFFF becomes -1; every other id keeps its value from 0 to 65534.
        item.id = id == 0xFFFF ? -1 : id;
        int atom = -1;
        r.stringOrOrdinal(&item.className, &atom);
        item.classAtom = atom < 0 ? 0 : static_cast<WORD>(atom);
        r.stringOrOrdinal(&item.text, &item.textResource);
        // Creation data is skipped by its byte count; an empty block costs only this count word.
        const WORD extra = r.word();
        r.skip(extra);
        // An item is kept only when all of its fields were read in full.
        if (r.ok()) t.items.push_back(std::move(item));
    }
    // A short read anywhere fails the whole template, and out is left untouched.
    if (!r.ok()) return false;
    *out = std::move(t);
    return true;
}

bool decodeDib(const BYTE* data, DWORD size, int* width, int* height, std::vector<BYTE>* rgb) {
    // The header size field must be 40, the size of BITMAPINFOHEADER; pixel data is read straight
    // after the header.
    if (!data || size < 40 || le32(data) != 40) return false;
    const int32_t w = static_cast<int32_t>(le32(data + 4));
    const int32_t h = static_cast<int32_t>(le32(data + 8));
    const int bits = data[14] | (data[15] << 8);
    const DWORD compression = le32(data + 16);
    // Only positive heights (bottom-up DIBs) of at most 4096 by 4096 pixels, 24 or 32 bits per
    // pixel and no compression are accepted.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || (bits != 24 && bits != 32) || compression != 0) return false;
    const DWORD bytesPerPixel = static_cast<DWORD>(bits / 8);
    // Rows are padded to four bytes: 3 pixels at 24 bits take 9 bytes, stored as 12.
    const DWORD rowBytes = (static_cast<DWORD>(w) * bytesPerPixel + 3) & ~DWORD(3);
    // Dividing instead of multiplying checks that h rows fit in the bytes after the header without
    // the risk of overflow.
    if ((size - 40) / rowBytes < static_cast<DWORD>(h)) return false;
    rgb->assign(static_cast<size_t>(w) * h * 3, 0);
    for (int32_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so output row 0 comes from stored row h - 1.
        const BYTE* src = data + 40 + rowBytes * static_cast<DWORD>(h - 1 - y);
        BYTE* dst = rgb->data() + static_cast<size_t>(y) * w * 3;
        for (int32_t x = 0; x < w; ++x) {
            // Pixels are stored as blue, green and red; the order is swapped to RGB, and the
            // fourth byte of 32-bit pixels is dropped.
            dst[3 * x + 0] = src[bytesPerPixel * x + 2];
            dst[3 * x + 1] = src[bytesPerPixel * x + 1];
            dst[3 * x + 2] = src[bytesPerPixel * x + 0];
        }
    }
    *width = w;
    *height = h;
    return true;
}

}  // namespace win32
