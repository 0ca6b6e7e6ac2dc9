// RAR 2.0 unpacking. Every window index is masked, every table index bounded by
// its table's size, and the output block is never written past its size, so
// damaged packed data decodes to wrong bytes (caught by the reader's CRC check)
// or stops decoding, but never reads or writes outside the buffers.
#include "resources/Rar20Decoder.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(RAR20_PORTABLE_LANES)
#include <immintrin.h>
#define RAR20_WIDE_LANES 1
#endif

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

// The length search for codes the quick table does not hold; returns what a
// quick entry would: (length << 9) | symbol.
__attribute__((noinline)) unsigned decodeLongAt(const DecodeTable& table, unsigned v) {
    v &= 0xFFFE;
    int len = 1;
    while (len < 15 && v >= table.limits[len]) {
        ++len;
    }
    int i = table.firstIndex[len] + static_cast<int>((v - table.limits[len - 1]) >> (16 - len));
    if (i >= table.symbolCount) {
        i = 0;
    }
    return static_cast<unsigned>(len) << 9 | table.symbols[i];
}

// Bit input of the runs. `bits` holds the next `avail` bits of the input at
// its top (and after them only further input bits or zeros); `next` is the
// first byte not yet counted in them. A refill tops the word up to 56 bits or
// more from one eight-byte load without a branch, so a whole match (at most
// 51 bits) or one audio symbol never needs a second; the bits already held
// are loaded again with the same values. The loads reach at most 16 bytes
// past the bit position, which the input buffer's zero tail keeps inside it.
struct BitReader {
    const unsigned char* const in;
    const unsigned char* next;
    uint64_t bits = 0;
    unsigned avail = 0;

    RAR20_HOT_INLINE BitReader(const unsigned char* buffer, uint32_t bp) : in(buffer), next(buffer + (bp >> 3)) {
        refill();
        skip(bp & 7);
    }
    // 8 x inPos + inBit of the next bit to read.
    uint32_t position() const { return static_cast<uint32_t>(next - in) * 8 - avail; }
    RAR20_HOT_INLINE void refill() {
        uint64_t word;
        std::memcpy(&word, next, sizeof word);
        bits |= __builtin_bswap64(word) >> avail;
        next += (63 - avail) >> 3;
        avail |= 56;
    }
    RAR20_HOT_INLINE unsigned decode(const DecodeTable& table) {
        unsigned quick = table.quick[bits >> 54];
        if (quick == 0) {
            quick = decodeLongAt(table, static_cast<unsigned>(bits >> 48));
        }
        skip(quick >> 9);
        return quick & 511;
    }
    RAR20_HOT_INLINE unsigned take(unsigned n) {  // n <= 16; 0 bits read as 0
        const unsigned v = static_cast<unsigned>((bits >> 1) >> (63 - n));
        skip(n);
        return v;
    }
    RAR20_HOT_INLINE void skip(unsigned n) {
        bits <<= n;
        avail -= n;
    }
};

// n bytes through a temporary: the two stretches may overlap.
template <size_t n>
void copyBytes(unsigned char* to, const unsigned char* from) {
    unsigned char chunk[n];
    std::memcpy(chunk, from, n);
    std::memcpy(to, chunk, n);
}

int signed8(int v) { return ((v & 0xFF) ^ 0x80) - 0x80; }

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

namespace {

// Eight 16-bit lanes side by side (GCC and Clang vector extension).
typedef int16_t Lanes16 __attribute__((vector_size(16)));

Lanes16 loadLanes(const int16_t* p) {
    Lanes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

Lanes16 absLanes(Lanes16 v) {
    const Lanes16 sign = v >> 15;
    return (v ^ sign) - sign;
}

// The eleven error sums of a channel's stretch of 32 bytes, in the order |e|,
// then for D1, D2, D3, D4 and channelDelta the difference and the sum; returns
// the index of the smallest (on a tie the first). |e +- D| is at most
// 1024 + 255, so a lane of four terms and a sum of all 32 fit 16 unsigned bits.
int smallestErrorSum(const AudioChannel& v) {
    Lanes16 acc[11] = {};
    for (int i = 0; i < 32; i += 8) {
        const Lanes16 s = loadLanes(v.symbols + i);
        const Lanes16 e = ((s ^ 0x80) - 0x80) * 8;  // the symbol as a signed byte, times 8
        const Lanes16 d1 = loadLanes(v.recentD1 + i + 3);
        const Lanes16 d1b = loadLanes(v.recentD1 + i + 2);
        const Lanes16 d1c = loadLanes(v.recentD1 + i + 1);
        const Lanes16 d1d = loadLanes(v.recentD1 + i);
        const Lanes16 d2 = d1 - d1b;
        const Lanes16 d3 = d1b - d1c;
        const Lanes16 d4 = d1c - d1d;
        const Lanes16 cd = loadLanes(v.channelDeltas + i);
        acc[0] += absLanes(e);
        acc[1] += absLanes(e - d1);
        acc[2] += absLanes(e + d1);
        acc[3] += absLanes(e - d2);
        acc[4] += absLanes(e + d2);
        acc[5] += absLanes(e - d3);
        acc[6] += absLanes(e + d3);
        acc[7] += absLanes(e - d4);
        acc[8] += absLanes(e + d4);
        acc[9] += absLanes(e - cd);
        acc[10] += absLanes(e + cd);
    }
    int best = 0;
    unsigned smallest = 0;
    for (int k = 0; k < 11; ++k) {
        uint16_t lanes[8];
        std::memcpy(lanes, &acc[k], sizeof lanes);
        unsigned sum = 0;
        for (int l = 0; l < 8; ++l) {
            sum += lanes[l];
        }
        if (k == 0 || sum < smallest) {
            smallest = sum;
            best = k;
        }
    }
    return best;
}

#if defined(RAR20_WIDE_LANES)
// The same with sixteen lanes, and the smallest found by the processor's
// search for the first smallest of eight unsigned 16-bit values.
#define RAR20_WIDE inline __attribute__((target("avx2"), always_inline))
RAR20_WIDE __m256i loadWide(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// One sum in each 32-bit lane of the result: the 32 terms of a and b (16-bit
// lanes) added, the halves of the sum added, then pairs by multiply-add.
RAR20_WIDE __m128i sumOfAbsolutes(__m256i a, __m256i b) {
    const __m256i sum = _mm256_add_epi16(_mm256_abs_epi16(a), _mm256_abs_epi16(b));
    const __m128i half = _mm_add_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    return _mm_madd_epi16(half, _mm_set1_epi16(1));
}

__attribute__((target("avx2"))) int smallestErrorSumWide(const AudioChannel& v) {
    const __m256i signBit = _mm256_set1_epi16(0x80);
    __m256i e[2], d1[2], d2[2], d3[2], d4[2], cd[2];
    for (int h = 0; h < 2; ++h) {
        const int i = 16 * h;
        const __m256i s = loadWide(v.symbols + i);
        e[h] = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_xor_si256(s, signBit), signBit), 3);
        d1[h] = loadWide(v.recentD1 + i + 3);
        const __m256i b = loadWide(v.recentD1 + i + 2);
        const __m256i c = loadWide(v.recentD1 + i + 1);
        d2[h] = _mm256_sub_epi16(d1[h], b);
        d3[h] = _mm256_sub_epi16(b, c);
        d4[h] = _mm256_sub_epi16(c, loadWide(v.recentD1 + i));
        cd[h] = loadWide(v.channelDeltas + i);
    }
    __m128i pairs[12];
    pairs[0] = sumOfAbsolutes(e[0], e[1]);
    const __m256i* ds[5] = {d1, d2, d3, d4, cd};
    for (int k = 0; k < 5; ++k) {
        const __m256i* d = ds[k];
        pairs[1 + 2 * k] = sumOfAbsolutes(_mm256_sub_epi16(e[0], d[0]), _mm256_sub_epi16(e[1], d[1]));
        pairs[2 + 2 * k] = sumOfAbsolutes(_mm256_add_epi16(e[0], d[0]), _mm256_add_epi16(e[1], d[1]));
    }
    pairs[11] = _mm_setzero_si128();
    // Two rounds of pairwise additions: four sums per vector, in order.
    const __m128i s0 = _mm_hadd_epi32(_mm_hadd_epi32(pairs[0], pairs[1]), _mm_hadd_epi32(pairs[2], pairs[3]));
    const __m128i s1 = _mm_hadd_epi32(_mm_hadd_epi32(pairs[4], pairs[5]), _mm_hadd_epi32(pairs[6], pairs[7]));
    __m128i s2 = _mm_hadd_epi32(_mm_hadd_epi32(pairs[8], pairs[9]), _mm_hadd_epi32(pairs[10], pairs[11]));
    s2 = _mm_or_si128(s2, _mm_set_epi32(0xFFFF, 0, 0, 0));  // no sum reaches 0xFFFF
    const __m128i first = _mm_minpos_epu16(_mm_packus_epi32(s0, s1));
    const __m128i second = _mm_minpos_epu16(_mm_packus_epi32(s2, _mm_set1_epi32(0xFFFF)));
    const int firstMin = _mm_extract_epi16(first, 0);
    const int secondMin = _mm_extract_epi16(second, 0);
    return secondMin < firstMin ? 8 + _mm_extract_epi16(second, 1) : _mm_extract_epi16(first, 1);
}

bool wideLanes() {
    static const bool wide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return wide;
}
#endif

// The end of a channel's stretch of 32 bytes: the smallest error sum moves
// one weight.
__attribute__((noinline)) void endAudioStretch(AudioChannel& v) {
#if defined(RAR20_WIDE_LANES)
    const int best = wideLanes() ? smallestErrorSumWide(v) : smallestErrorSum(v);
#else
    const int best = smallestErrorSum(v);
#endif
    if (best != 0) {
        int& weight = v.weights[(best - 1) / 2];
        if (best & 1) {
            if (weight >= -16) {
                --weight;
            }
        } else if (weight < 16) {
            ++weight;
        }
        const int* k = v.weights;
        v.coefficients[0] = k[0] + k[1];
        v.coefficients[1] = k[2] - k[1];
        v.coefficients[2] = k[3] - k[2];
        v.coefficients[3] = -k[3];
        v.coefficients[4] = k[4];
    }
    // D1 of the last three bytes leads the next stretch.
    std::memcpy(v.recentD1, v.recentD1 + 32, 3 * sizeof v.recentD1[0]);
}

}  // namespace

// Audio bytes while no check is due: `quietEnd` and `remaining` bound the
// bytes, `quietIn` the input (a symbol takes at most 15 bits).
bool Rar20Decoder::decodeAudioRun(uint32_t& posRef, uint32_t quietEnd, int quietIn) {
    const uint32_t pos = posRef;
    uint32_t bp = static_cast<uint32_t>(inPos) * 8 + static_cast<uint32_t>(inBit);
    const uint32_t bitLimit = static_cast<uint32_t>(quietIn + 1) * 8;
    if (bp >= bitLimit || remaining < 0) {
        return false;
    }
    uint32_t count = quietEnd - pos;
    if (static_cast<uint64_t>(remaining) < count) {
        count = static_cast<uint32_t>(remaining) + 1;
    }
    const uint32_t bySymbols = (bitLimit - 1 - bp) / 15 + 1;
    if (bySymbols < count) {
        count = bySymbols;
    }

    unsigned char* const start = window + pos;
    unsigned char* const end = start + count;
    unsigned char* out = start;
    BitReader reader(inBuffer, bp);
    // The channel's record and table advance together, back to the first
    // after the last.
    AudioChannel* v = audioChannels + currentChannel;
    const DecodeTable* table = audioTables + currentChannel;
    AudioChannel* const lastChannel = audioChannels + channelCount - 1;
    int cd = channelDelta;
    bool tables = false;
    for (; out < end; ++out) {
        reader.refill();
        const unsigned s = reader.decode(*table);
        if (s == 256) {
            tables = true;
            break;
        }
        // D1 is the channel's last delta; D2..D4 are differences of the D1 of
        // this byte and the three before it, which the coefficients account for.
        const int d1 = v->lastDelta;
        const int lastByte = v->lastByte;
        const uint32_t n = v->byteCount;
        int16_t* const recent = v->recentD1 + (n & 31);
        const int* k = v->coefficients;
        const int p = 8 * lastByte + k[0] * d1 + k[1] * recent[2] + k[2] * recent[1] + k[3] * recent[0] + k[4] * cd;
        recent[3] = static_cast<int16_t>(d1);
        v->symbols[n & 31] = static_cast<int16_t>(s);
        v->channelDeltas[n & 31] = static_cast<int16_t>(cd);
        const int c = ((p >> 3) & 0xFF) - static_cast<int>(s);
        cd = signed8(c - lastByte);
        v->lastDelta = cd;
        v->lastByte = c;
        v->byteCount = n + 1;
        *out = static_cast<unsigned char>(c);
        if (((n + 1) & 31) == 0) {
            endAudioStretch(*v);
        }
        if (v == lastChannel) {
            v = audioChannels;
            table = audioTables;
        } else {
            ++v;
            ++table;
        }
    }
    const uint32_t done = static_cast<uint32_t>(out - start);
    posRef = pos + done;
    remaining -= done;
    currentChannel = static_cast<int>(v - audioChannels);
    channelDelta = cd;
    bp = reader.position();
    inPos = static_cast<int>(bp >> 3);
    inBit = static_cast<int>(bp & 7);
    return tables;
}

// Copies a match to `pos`; returns the position after it (masked).
RAR20_HOT_INLINE uint32_t Rar20Decoder::copyMatch(uint32_t pos, uint32_t length, uint32_t distance) {
    const uint32_t src = (pos - distance) & kWindowMask;
    if (pos + length < kWindowSize && src + length <= kWindowSize) {
        unsigned char* d = window + pos;
        const unsigned char* from = window + src;
        if (distance >= 8 && length >= 2 && (src < pos || src >= pos + length)) {
            // Chunks in increasing order give what the byte-by-byte copy gives
            // when the source lies at least a chunk behind (or clear of) the
            // destination: each chunk reads only bytes that earlier chunks have
            // finished, and the last chunk, which may overlap the one before,
            // writes the same values again where it does.
            if (length <= 16) {
                if (length >= 8) {
                    copyBytes<8>(d, from);
                    copyBytes<8>(d + length - 8, from + length - 8);
                } else if (length >= 4) {
                    copyBytes<4>(d, from);
                    copyBytes<4>(d + length - 4, from + length - 4);
                } else {
                    copyBytes<2>(d, from);
                    copyBytes<2>(d + length - 2, from + length - 2);
                }
            } else if (distance >= 16) {
                for (uint32_t i = 0; i + 16 < length; i += 16) {
                    copyBytes<16>(d + i, from + i);
                }
                copyBytes<16>(d + length - 16, from + length - 16);
            } else {
                for (uint32_t i = 0; i + 8 < length; i += 8) {
                    copyBytes<8>(d + i, from + i);
                }
                copyBytes<8>(d + length - 8, from + length - 8);
            }
        } else {
            for (uint32_t i = 0; i < length; ++i) {
                d[i] = from[i];
            }
        }
        return pos + length;
    }
    uint32_t dst = pos;
    for (uint32_t i = 0; i < length; ++i) {
        window[dst] = window[(dst - distance) & kWindowMask];
        dst = (dst + 1) & kWindowMask;
    }
    if (dst < pos) {
        windowDirty = kWindowSize;  // wrapped
    }
    return dst;
}

// LZ symbols while no check is due: a symbol starting before `quietEnd` writes
// inside the window and the unflushed gap; `quietIn` bounds the input. A copy
// that wraps around the window sets quietEnd to 0.
bool Rar20Decoder::decodeLzRun(uint32_t& posRef, uint32_t& quietEnd, int quietIn) {
    unsigned char* const w = window;
    uint32_t pos = posRef;
    uint32_t bp = static_cast<uint32_t>(inPos) * 8 + static_cast<uint32_t>(inBit);
    const uint32_t bitLimit = static_cast<uint32_t>(quietIn + 1) * 8;
    const uint32_t end = quietEnd;
    int64_t left = remaining;
    // The match history in locals: stores into the window do not reach them.
    uint32_t recent[4];
    std::memcpy(recent, recentDistances, sizeof recent);
    uint32_t recentAt = recentIndex;
    uint32_t lastDist = lastDistance;
    uint32_t lastLen = lastLength;
    bool tables = false;
    BitReader bits(inBuffer, bp);
    while (pos < end && bits.position() < bitLimit && left >= 0) {
        bits.refill();
        const unsigned s = bits.decode(literalTable);
        if (s < 256) {
            w[pos++] = static_cast<unsigned char>(s);
            --left;
            continue;
        }
        uint32_t length;
        uint32_t distance;
        if (s >= 270) {
            const unsigned k = s - 270;
            length = kLengthBase.base[k] + 3 + bits.take(kLengthBits[k]);
            const unsigned d = bits.decode(distanceTable);
            distance = kDistanceBase.base[d] + 1 + bits.take(kDistanceBits[d]);
            length += (distance >= 0x2000) + (distance >= 0x40000);
        } else if (s == 269) {
            tables = true;
            break;
        } else if (s == 256) {
            length = lastLen;
            distance = lastDist;
        } else if (s < 261) {
            distance = recent[(recentAt - (s - 256)) & 3];
            const unsigned k = bits.decode(repeatTable);
            length = kLengthBase.base[k] + 2 + bits.take(kLengthBits[k]);
            length += (distance >= 0x2000) + (distance >= 0x40000) + (distance >= 0x101);
        } else {
            const unsigned k = s - 261;
            distance = kShortBase.base[k] + 1 + bits.take(kShortBits[k]);
            length = 2;
        }
        recent[recentAt & 3] = distance;
        ++recentAt;
        lastDist = distance;
        lastLen = length;
        left -= length;
        const uint32_t before = pos;
        pos = copyMatch(pos, length, distance);
        if (pos < before) {
            quietEnd = 0;  // the copy wrapped around the window
            break;
        }
    }
    std::memcpy(recentDistances, recent, sizeof recent);
    recentIndex = recentAt;
    lastDistance = lastDist;
    lastLength = lastLen;
    posRef = pos;
    remaining = left;
    bp = bits.position();
    inPos = static_cast<int>(bp >> 3);
    inBit = static_cast<int>(bp & 7);
    return tables;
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

    // The checks before each symbol (window end, refill, end of input, flush)
    // change nothing while decodePos stays below `quietEnd` and inPos at or
    // below `quietIn`: they run only when one of the two is passed, or after a
    // table read or a wrapping copy (which set quietEnd to 0). In between, the
    // runs decode symbol after symbol; one may also stop early, and the checks
    // then find nothing to do. decodePos lives in `pos` in the loop.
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

        const bool tables = audioMode ? decodeAudioRun(pos, quietEnd, quietIn) : decodeLzRun(pos, quietEnd, quietIn);
        if (tables) {
            if (!readTables()) {
                stopped = true;
            }
            quietEnd = 0;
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
