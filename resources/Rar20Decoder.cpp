// RAR 2.0 unpacking. Every window index is masked, every table index bounded by
// its table's size, and the output block is never written past its size, so
// damaged packed data decodes to wrong bytes (caught by the reader's CRC check)
// or stops decoding, but never reads or writes outside the buffers.
#include "resources/Rar20Decoder.h"

#include <cstring>

namespace rar20 {

namespace {

// In each table base[0] = 0 and base[i + 1] = base[i] + 2^bits[i].
constexpr unsigned char kLengthBits[kRepeatSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                                       2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr unsigned char kDistanceBits[kDistanceSymbols] = {
    0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
    11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
constexpr unsigned char kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

template <int N>
struct BaseTable {
    uint32_t base[N];
    constexpr explicit BaseTable(const unsigned char (&bits)[N]) : base() {
        uint32_t b = 0;
        for (int i = 0; i < N; ++i) {
            base[i] = b;
            b += 1u << bits[i];
        }
    }
};

constexpr BaseTable<kRepeatSymbols> kLengthBase(kLengthBits);
constexpr BaseTable<kDistanceSymbols> kDistanceBase(kDistanceBits);
constexpr BaseTable<8> kShortBase(kShortBits);

static_assert(kLengthBase.base[27] == 224, "length bases");
static_assert(kDistanceBase.base[36] == 262144 && kDistanceBase.base[47] == 983040, "distance bases");
static_assert(kShortBase.base[7] == 192, "short bases");

// Refill points: the main loop, the start of a table read, each code-length symbol.
constexpr int kRefillMain = 8162;
constexpr int kRefillTables = 8167;
constexpr int kRefillCodeLengths = 8187;
// A flush is due when decoding comes this close to unflushed data (> longest match).
constexpr uint32_t kFlushMargin = 270;

// n bytes through a temporary: the two stretches may overlap.
template <size_t n>
void copyBytes(unsigned char* to, const unsigned char* from) {
    unsigned char chunk[n];
    std::memcpy(chunk, from, n);
    std::memcpy(to, chunk, n);
}

int signed8(int v) { return ((v & 0xFF) ^ 0x80) - 0x80; }
int absInt(int v) { return v < 0 ? -v : v; }

}  // namespace

unsigned Rar20Decoder::readPacked(unsigned char* dst, unsigned count) {
    unsigned want = count < packedLeft ? count : packedLeft;
    if (want == 0 || source == nullptr) {
        return 0;
    }
    size_t got = std::fread(dst, 1, want, source);
    // A short read is the end of the file: nothing more will come.
    packedLeft = got < want ? 0 : packedLeft - want;
    return static_cast<unsigned>(got);
}

void Rar20Decoder::firstFill() {
    inEnd = static_cast<int>(readPacked(inBuffer, kInBufferSize));
    std::memset(inBuffer + inEnd, 0, sizeof(inBuffer) - static_cast<size_t>(inEnd));
    inPos = 0;
}

// Keeps the last 32 bytes at the front and reads behind them. `inEnd` always
// counts valid bytes only, so exhausted input is seen as such.
void Rar20Decoder::refill() {
    constexpr int kMoved = kInBufferSize - kInCarry;  // 8160
    std::memmove(inBuffer, inBuffer + kMoved, kInCarry);
    inPos -= kMoved;
    int carried = inEnd > kMoved ? inEnd - kMoved : 0;
    if (carried == kInCarry) {
        inEnd = kInCarry + static_cast<int>(readPacked(inBuffer + kInCarry, kMoved));
    } else {
        inEnd = carried;  // the data had already ended
    }
    std::memset(inBuffer + inEnd, 0, sizeof(inBuffer) - static_cast<size_t>(inEnd));
}

void Rar20Decoder::buildTable(DecodeTable& table, const unsigned char* lengths, int count) {
    int lengthCount[16] = {};
    for (int s = 0; s < count; ++s) {
        lengthCount[lengths[s] & 15]++;
    }
    lengthCount[0] = 0;

    uint32_t n = 0;
    table.limits[0] = 0;
    table.firstIndex[0] = 0;
    int next[16] = {};
    for (int len = 1; len < 16; ++len) {
        n = 2 * (n + static_cast<uint32_t>(lengthCount[len]));
        uint32_t limit = n << (15 - len);
        table.limits[len] = limit > 0xFFFF ? 0xFFFF : limit;
        table.firstIndex[len] = table.firstIndex[len - 1] + lengthCount[len - 1];
        next[len] = table.firstIndex[len];
    }
    std::memset(table.symbols, 0, sizeof(table.symbols));
    for (int s = 0; s < count; ++s) {
        int len = lengths[s] & 15;
        if (len != 0) {
            table.symbols[next[len]++] = static_cast<uint16_t>(s);
        }
    }
    table.symbolCount = count;

    // The length found for v depends only on its top 10 bits when it is at most
    // 10: limits of such lengths are multiples of 64 or 0xFFFF (above any v).
    // The limits never decrease, so length L takes the prefixes whose v lies in
    // [limits[L-1], limits[L]); the prefixes left over need the search.
    unsigned prefix = 0;
    for (int len = 1; len <= 10; ++len) {
        const unsigned end = (table.limits[len] + 63) >> 6;
        for (; prefix < end; ++prefix) {
            unsigned v = prefix << 6;
            int i = table.firstIndex[len] + static_cast<int>((v - table.limits[len - 1]) >> (16 - len));
            if (i >= table.symbolCount) {
                i = 0;
            }
            table.quick[prefix] = static_cast<uint16_t>(len << 9 | table.symbols[i]);
        }
    }
    for (; prefix < 1024; ++prefix) {
        table.quick[prefix] = 0;
    }
}

unsigned Rar20Decoder::decodeLongSymbol(const DecodeTable& table, unsigned v) {
    int len = 1;
    while (len < 15 && v >= table.limits[len]) {
        ++len;
    }
    skipBits(static_cast<unsigned>(len));
    int i = table.firstIndex[len] + static_cast<int>((v - table.limits[len - 1]) >> (16 - len));
    if (i >= table.symbolCount) {
        i = 0;
    }
    return table.symbols[i];
}

bool Rar20Decoder::readTables() {
    if (inPos > kRefillTables) {
        refill();
    }
    unsigned bits = peek16();
    audioMode = (bits & 0x8000) != 0;
    if ((bits & 0x4000) == 0) {
        std::memset(previousLengths, 0, sizeof(previousLengths));
    }
    skipBits(2);
    int size = kLzTableSize;
    if (audioMode) {
        channelCount = static_cast<int>((bits >> 12) & 3) + 1;
        if (currentChannel >= channelCount) {
            currentChannel = 0;
        }
        skipBits(2);
        size = kAudioSymbols * channelCount;
    }

    unsigned char codeLengths[kCodeLengthSymbols];
    for (int i = 0; i < kCodeLengthSymbols; ++i) {
        codeLengths[i] = static_cast<unsigned char>(readBits(4));
    }
    buildTable(codeLengthTable, codeLengths, kCodeLengthSymbols);

    unsigned char lengths[kMaxTableSize];
    for (int i = 0; i < size;) {
        if (inPos > kRefillCodeLengths) {
            refill();
        }
        unsigned n = decodeSymbol(codeLengthTable);
        if (n < 16) {
            lengths[i] = static_cast<unsigned char>((n + previousLengths[i]) & 15);
            ++i;
        } else if (n == 16) {
            // "Repeat the previous length" has nothing to repeat at the first position.
            if (i == 0) {
                tablesValid = false;
                return false;
            }
            for (unsigned count = readBits(2) + 3; count > 0 && i < size; --count, ++i) {
                lengths[i] = lengths[i - 1];
            }
        } else {
            unsigned count = n == 17 ? readBits(3) + 3 : readBits(7) + 11;
            for (; count > 0 && i < size; --count, ++i) {
                lengths[i] = 0;
            }
        }
    }

    if (audioMode) {
        for (int c = 0; c < channelCount; ++c) {
            buildTable(audioTables[c], lengths + kAudioSymbols * c, kAudioSymbols);
        }
    } else {
        buildTable(literalTable, lengths, kLiteralSymbols);
        buildTable(distanceTable, lengths + kLiteralSymbols, kDistanceSymbols);
        buildTable(repeatTable, lengths + kLiteralSymbols + kDistanceSymbols, kRepeatSymbols);
    }
    // Lengths past this table's size keep what they held.
    std::memcpy(previousLengths, lengths, static_cast<size_t>(size));
    tablesValid = true;
    return true;
}

// Four ints side by side (GCC and Clang vector extension): the eight sums of
// the four deltas are two additions.
typedef int32_t Lanes __attribute__((vector_size(16)));
typedef uint32_t UnsignedLanes __attribute__((vector_size(16)));

RAR20_HOT_INLINE unsigned char Rar20Decoder::predictAudio(unsigned delta) {
    AudioChannel& v = audioChannels[currentChannel];
    const int lastDelta = v.lastDelta;
    const Lanes d = {lastDelta, lastDelta - v.deltas[0], v.deltas[1], v.deltas[2]};
    const int cd = channelDelta;
    const int* k = v.weights;
    int p = 8 * v.lastByte + k[0] * d[0] + k[1] * d[1] + k[2] * d[2] + k[3] * d[3] + k[4] * cd;
    p = (p >> 3) & 0xFF;
    const int c = p - static_cast<int>(delta);
    const int e = signed8(static_cast<int>(delta)) * 8;

    const Lanes es = {e, e, e, e};
    Lanes minus = es - d;
    Lanes plus = es + d;
    minus = (minus ^ (minus >> 31)) - (minus >> 31);  // absolute values
    plus = (plus ^ (plus >> 31)) - (plus >> 31);
    uint32_t* sums = v.errorSums;
    UnsignedLanes sumsMinus, sumsPlus;
    std::memcpy(&sumsMinus, sums, sizeof sumsMinus);
    std::memcpy(&sumsPlus, sums + 4, sizeof sumsPlus);
    sumsMinus += reinterpret_cast<const UnsignedLanes&>(minus);
    sumsPlus += reinterpret_cast<const UnsignedLanes&>(plus);
    std::memcpy(sums, &sumsMinus, sizeof sumsMinus);
    std::memcpy(sums + 4, &sumsPlus, sizeof sumsPlus);
    sums[8] += static_cast<uint32_t>(absInt(e));
    sums[9] += static_cast<uint32_t>(absInt(e - cd));
    sums[10] += static_cast<uint32_t>(absInt(e + cd));

    std::memcpy(v.deltas, &d, sizeof v.deltas);
    channelDelta = v.lastDelta = signed8(c - v.lastByte);
    v.lastByte = c;

    if ((++v.byteCount & 31) == 0) {
        // The smallest sum in the order |e|, then for D1, D2, D3, D4 and
        // channelDelta the difference and the sum; on a tie the first wins.
        static constexpr int kSlot[11] = {8, 0, 4, 1, 5, 2, 6, 3, 7, 9, 10};
        int best = 0;
        uint32_t smallest = sums[kSlot[0]];
        for (int i = 1; i < 11; ++i) {
            if (sums[kSlot[i]] < smallest) {
                smallest = sums[kSlot[i]];
                best = i;
            }
        }
        std::memset(sums, 0, sizeof(v.errorSums));
        if (best != 0) {
            int& weight = v.weights[(best - 1) / 2];
            if (best & 1) {
                if (weight >= -16) {
                    --weight;
                }
            } else if (weight < 16) {
                ++weight;
            }
        }
    }
    return static_cast<unsigned char>(c & 0xFF);
}

RAR20_HOT_INLINE void Rar20Decoder::copyMatch(uint32_t length, uint32_t distance) {
    uint32_t dst = decodePos;
    uint32_t src = (dst - distance) & kWindowMask;
    if (dst + length < kWindowSize && src + length <= kWindowSize) {
        unsigned char* d = window + dst;
        const unsigned char* from = window + src;
        if (distance >= 8 && length >= 2 && (src < dst || src >= dst + length)) {
            // Eight bytes at a time give what the byte-by-byte copy gives when
            // the source lies at least eight bytes behind (or clear of) the
            // destination: each chunk reads only bytes that earlier chunks have
            // finished, and the last chunk, which may overlap the one before,
            // writes the same values again where it does.
            if (length >= 8) {
                for (uint32_t i = 0; i + 8 < length; i += 8) {
                    copyBytes<8>(d + i, from + i);
                }
                copyBytes<8>(d + length - 8, from + length - 8);
            } else if (length >= 4) {
                copyBytes<4>(d, from);
                copyBytes<4>(d + length - 4, from + length - 4);
            } else {
                copyBytes<2>(d, from);
                copyBytes<2>(d + length - 2, from + length - 2);
            }
        } else {
            for (uint32_t i = 0; i < length; ++i) {
                d[i] = from[i];
            }
        }
        decodePos = dst + length;
        return;
    }
    for (uint32_t i = 0; i < length; ++i) {
        window[dst] = window[(dst - distance) & kWindowMask];
        dst = (dst + 1) & kWindowMask;
    }
    if (dst < decodePos) {
        windowDirty = kWindowSize;  // wrapped
    }
    decodePos = dst;
}

void Rar20Decoder::flush() {
    if (output != nullptr) {
        uint32_t count = decodePos < flushPos ? kWindowSize - flushPos + decodePos : decodePos - flushPos;
        uint32_t written = static_cast<uint32_t>(*outputSize);
        if (static_cast<uint64_t>(written) + count > outputLimit) {
            if (!outputIsCopy) {
                stopped = true;  // more output than the member holds
                remaining = -1;
                return;
            }
            output = nullptr;  // the copy cannot be the member: drop it, decode on
            outputDropped = true;
            flushPos = decodePos;
            return;
        }
        if (decodePos < flushPos) {
            uint32_t tail = kWindowSize - flushPos;
            std::memcpy(output + written, window + flushPos, tail);
            std::memcpy(output + written + tail, window, decodePos);
        } else {
            std::memcpy(output + written, window + flushPos, count);
        }
        *outputSize = static_cast<int>(written + count);
    }
    flushPos = decodePos;
}

void Rar20Decoder::resetState() {
    currentChannel = 0;
    channelDelta = 0;
    std::memset(audioChannels, 0, sizeof(audioChannels));
    std::memset(recentDistances, 0, sizeof(recentDistances));
    std::memset(previousLengths, 0, sizeof(previousLengths));
    recentIndex = 0;
    lastDistance = 0;
    lastLength = 0;
    decodePos = 0;
    flushPos = 0;
    audioMode = false;
    channelCount = 1;
    tablesValid = false;
    if (window != nullptr) {
        std::memset(window, 0, windowDirty);
        windowDirty = 0;
    }
}

int Rar20Decoder::unpack(bool solid) {
    stopped = false;
    outputDropped = false;
    inBit = 0;
    inPos = 0;
    if (!solid) {
        resetState();
    }
    firstFill();
    if (!solid) {
        readTables();
    }
    if (!tablesValid) {
        stopped = true;
    }

    unsigned char* w = window;
    // The checks before each symbol (window end, refill, end of input, flush)
    // change nothing while decodePos stays below `quietEnd` and inPos at or
    // below `quietIn`: they run only when one of the two is passed, or after a
    // table read or a wrapping copy (which set quietEnd to 0).
    // decodePos lives in `pos` in the loop: stores into the window may alias
    // the decoder's fields, and a local is not reloaded after each one.
    uint32_t pos = decodePos;
    uint32_t quietEnd = 0;
    int quietIn = -1;
    --remaining;
    while (remaining >= 0 && !stopped) {
        if (pos >= quietEnd || inPos > quietIn) {
            if (pos > kWindowMask) {
                pos &= kWindowMask;
                windowDirty = kWindowSize;  // wrapped: all of the window has been written
            }
            if (inPos > kRefillMain) {
                refill();
            }
            if (inputExhausted()) {
                stopped = true;  // the packed data ended before the member did
                break;
            }
            if (((flushPos - pos) & kWindowMask) < kFlushMargin && flushPos != pos) {
                decodePos = pos;
                flush();
                if (stopped) {
                    break;
                }
            }
            // A flush is next due when the unflushed gap ahead falls below the
            // margin: after gap - (margin - 1) more bytes. A symbol starting
            // before that writes at most 260 bytes, inside the gap.
            uint32_t gap = (flushPos - pos) & kWindowMask;
            if (gap == 0) {
                gap = kWindowSize;
            }
            const uint32_t toFlush = gap - (kFlushMargin - 1);
            const uint32_t toEnd = kWindowSize - pos;
            quietEnd = pos + (toFlush < toEnd ? toFlush : toEnd);
            quietIn = inEnd - 1 < kRefillMain ? inEnd - 1 : kRefillMain;
        }

        if (audioMode) {
            unsigned s = decodeSymbol(audioTables[currentChannel]);
            if (s == 256) {
                if (!readTables()) {
                    stopped = true;
                }
                quietEnd = 0;
                continue;
            }
            w[pos++] = predictAudio(s);
            if (++currentChannel == channelCount) {
                currentChannel = 0;
            }
            --remaining;
            continue;
        }

        unsigned s = decodeSymbol(literalTable);
        if (s < 256) {
            w[pos++] = static_cast<unsigned char>(s);
            --remaining;
            continue;
        }
        uint32_t length;
        uint32_t distance;
        if (s >= 270) {
            unsigned k = s - 270;
            length = kLengthBase.base[k] + 3;
            if (kLengthBits[k] != 0) {
                length += readBits(kLengthBits[k]);
            }
            unsigned d = decodeSymbol(distanceTable);
            distance = kDistanceBase.base[d] + 1;
            if (kDistanceBits[d] != 0) {
                distance += readBits(kDistanceBits[d]);
            }
            if (distance >= 0x40000) {
                ++length;
            }
            if (distance >= 0x2000) {
                ++length;
            }
        } else if (s == 269) {
            if (!readTables()) {
                stopped = true;
            }
            quietEnd = 0;
            continue;
        } else if (s == 256) {
            length = lastLength;
            distance = lastDistance;
        } else if (s < 261) {
            distance = recentDistances[(recentIndex - (s - 256)) & 3];
            unsigned k = decodeSymbol(repeatTable);
            length = kLengthBase.base[k] + 2;
            if (kLengthBits[k] != 0) {
                length += readBits(kLengthBits[k]);
            }
            if (distance >= 0x40000) {
                ++length;
            }
            if (distance >= 0x2000) {
                ++length;
            }
            if (distance >= 0x101) {
                ++length;
            }
        } else {
            unsigned k = s - 261;
            distance = kShortBase.base[k] + 1 + readBits(kShortBits[k]);
            length = 2;
        }
        recentDistances[recentIndex & 3] = distance;
        ++recentIndex;
        lastDistance = distance;
        lastLength = length;
        remaining -= length;
        const uint32_t before = pos;
        decodePos = pos;
        copyMatch(length, distance);
        pos = decodePos;
        if (pos < before) {
            quietEnd = 0;  // the copy wrapped around the window
        }
    }
    decodePos = pos;
    if (decodePos > kWindowMask) {
        decodePos &= kWindowMask;
        windowDirty = kWindowSize;
    }
    if (decodePos > windowDirty) {
        windowDirty = decodePos;
    }

    if (!stopped && inEnd >= inPos + 5) {
        // The tables of the next solid member may follow the last symbol.
        if (audioMode) {
            if (decodeSymbol(audioTables[currentChannel]) == 256) {
                readTables();
            }
        } else if (decodeSymbol(literalTable) == 269) {
            readTables();
        }
    }
    if (!stopped) {
        flush();
    }
    if (output == nullptr || outputIsCopy) {
        flushPos = decodePos;
    }
    return stopped ? 0 : 1;
}

}  // namespace rar20
