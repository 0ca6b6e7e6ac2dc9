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
    for (unsigned prefix = 0; prefix < 1024; ++prefix) {
        unsigned v = prefix << 6;
        int len = 1;
        while (len < 15 && v >= table.limits[len]) {
            ++len;
        }
        if (len > 10) {
            table.quick[prefix] = 0;
            continue;
        }
        int i = table.firstIndex[len] + static_cast<int>((v - table.limits[len - 1]) >> (16 - len));
        if (i >= table.symbolCount) {
            i = 0;
        }
        table.quick[prefix] = static_cast<uint16_t>(len << 9 | table.symbols[i]);
    }
}

unsigned Rar20Decoder::decodeSymbol(const DecodeTable& table) {
    unsigned v = peek16() & 0xFFFE;
    unsigned quick = table.quick[v >> 6];
    if (quick != 0) {
        skipBits(quick >> 9);
        return quick & 511;
    }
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

unsigned char Rar20Decoder::predictAudio(unsigned delta) {
    AudioChannel& v = audioChannels[currentChannel];
    v.byteCount++;
    int* d = v.deltas;
    int* k = v.weights;
    d[3] = d[2];
    d[2] = d[1];
    d[1] = v.lastDelta - d[0];
    d[0] = v.lastDelta;

    int p = 8 * v.lastByte + k[0] * d[0] + k[1] * d[1] + k[2] * d[2] + k[3] * d[3] + k[4] * channelDelta;
    p = (p >> 3) & 0xFF;
    int c = p - static_cast<int>(delta);
    int e = signed8(static_cast<int>(delta)) * 8;

    uint32_t* sums = v.errorSums;
    sums[0] += static_cast<uint32_t>(absInt(e));
    sums[1] += static_cast<uint32_t>(absInt(e - d[0]));
    sums[2] += static_cast<uint32_t>(absInt(e + d[0]));
    sums[3] += static_cast<uint32_t>(absInt(e - d[1]));
    sums[4] += static_cast<uint32_t>(absInt(e + d[1]));
    sums[5] += static_cast<uint32_t>(absInt(e - d[2]));
    sums[6] += static_cast<uint32_t>(absInt(e + d[2]));
    sums[7] += static_cast<uint32_t>(absInt(e - d[3]));
    sums[8] += static_cast<uint32_t>(absInt(e + d[3]));
    sums[9] += static_cast<uint32_t>(absInt(e - channelDelta));
    sums[10] += static_cast<uint32_t>(absInt(e + channelDelta));

    channelDelta = v.lastDelta = signed8(c - v.lastByte);
    v.lastByte = c;

    if ((v.byteCount & 31) == 0) {
        int best = 0;
        uint32_t smallest = sums[0];
        for (int i = 1; i < 11; ++i) {
            if (sums[i] < smallest) {
                smallest = sums[i];
                best = i;
            }
        }
        std::memset(sums, 0, sizeof(v.errorSums));
        if (best != 0) {
            int& weight = k[(best - 1) / 2];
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

void Rar20Decoder::copyMatch(uint32_t length, uint32_t distance) {
    uint32_t dst = decodePos;
    uint32_t src = (dst - distance) & kWindowMask;
    if (dst + length <= kWindowSize && src + length <= kWindowSize) {
        unsigned char* w = window;
        if (distance >= length && distance <= kWindowSize - length) {
            std::memcpy(w + dst, w + src, length);  // the two stretches do not meet
        } else {
            for (uint32_t i = 0; i < length; ++i) {
                w[dst + i] = w[src + i];
            }
        }
        if (dst + length == kWindowSize) {
            windowDirty = kWindowSize;
        }
        decodePos = (dst + length) & kWindowMask;
        return;
    }
    for (uint32_t i = 0; i < length; ++i) {
        window[dst] = window[(dst - distance) & kWindowMask];
        dst = (dst + 1) & kWindowMask;
    }
    if (dst < decodePos) {
        windowDirty = kWindowSize;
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
    --remaining;
    while (remaining >= 0 && !stopped) {
        if (decodePos > kWindowMask) {
            decodePos &= kWindowMask;
            windowDirty = kWindowSize;  // wrapped: all of the window has been written
        }
        if (inPos > kRefillMain) {
            refill();
        }
        if (inputExhausted()) {
            stopped = true;  // the packed data ended before the member did
            break;
        }
        if (((flushPos - decodePos) & kWindowMask) < kFlushMargin && flushPos != decodePos) {
            flush();
            if (stopped) {
                break;
            }
        }

        if (audioMode) {
            unsigned s = decodeSymbol(audioTables[currentChannel]);
            if (s == 256) {
                if (!readTables()) {
                    stopped = true;
                }
                continue;
            }
            w[decodePos++] = predictAudio(s);
            if (++currentChannel == channelCount) {
                currentChannel = 0;
            }
            --remaining;
            continue;
        }

        unsigned s = decodeSymbol(literalTable);
        if (s < 256) {
            w[decodePos++] = static_cast<unsigned char>(s);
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
        copyMatch(length, distance);
    }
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
