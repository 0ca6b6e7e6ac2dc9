// The RAR 2.0 unpacker: LZ77 over a 1 MiB window with canonical Huffman codes
// whose lengths are themselves Huffman-coded, plus the audio mode that predicts
// up to four interleaved byte channels. Packed bytes come from the archive file
// the reader has open; finished stretches of the window go to the output block.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__GNUC__)
#define RAR20_HOT_INLINE inline __attribute__((always_inline))
#else
#define RAR20_HOT_INLINE inline
#endif

namespace rar20 {

constexpr uint32_t kWindowSize = 0x100000;  // bytes
constexpr uint32_t kWindowMask = kWindowSize - 1;
constexpr int kInBufferSize = 8192;
constexpr int kInCarry = 32;  // bytes kept at the front on a refill

constexpr int kCodeLengthSymbols = 19;
constexpr int kLiteralSymbols = 298;
constexpr int kDistanceSymbols = 48;
constexpr int kRepeatSymbols = 28;
constexpr int kAudioSymbols = 257;
constexpr int kLzTableSize = kLiteralSymbols + kDistanceSymbols + kRepeatSymbols;  // 374
constexpr int kMaxTableSize = kAudioSymbols * 4;                                  // 1028

// Canonical Huffman decode table. `quick` caches the result of the length search
// for every 10-bit prefix whose code is no longer than 10 bits (0: search).
struct DecodeTable {
    int symbolCount = 0;
    uint32_t limits[16] = {};    // left-justified 16-bit upper bound per length
    int firstIndex[16] = {};     // index in symbols of the first code of each length
    uint16_t symbols[kLiteralSymbols] = {};
    uint16_t quick[1024] = {};   // (length << 9) | symbol
};

struct AudioChannel {
    int weights[5];        // K1..K5, each within -17..16
    // The weights as they apply to D1 of this byte and of the three before it
    // (D2..D4 are differences of those): K1 + K2, K3 - K2, K4 - K3, -K4, then K5
    // for channelDelta.
    int coefficients[5];
    int lastDelta;
    uint32_t byteCount;
    int lastByte;          // last predicted value, not reduced to 8 bits
    // What the eleven error sums of the current stretch of 32 bytes are made of,
    // for byte i = (byteCount - 1) & 31 of it: the decoded symbol, the
    // channelDelta used and, at recentD1[3 + i], D1; recentD1[0..2] hold D1 of
    // the last three bytes before the stretch.
    int16_t symbols[32];
    int16_t channelDeltas[32];
    int16_t recentD1[35];
};

class Rar20Decoder {
public:
    // Set by the reader before each member.
    unsigned char* window = nullptr;  // kWindowSize bytes, owned by the reader
    std::FILE* source = nullptr;      // positioned at the member's packed data
    uint32_t packedLeft = 0;          // packed bytes not yet read from `source`
    int64_t remaining = 0;            // bytes still to produce
    char* output = nullptr;           // output block, or null for a member only decoded
    uint32_t outputLimit = 0;         // size of the output block
    int* outputSize = nullptr;        // bytes written into the output block
    // The output block is a side copy of a member only decoded: output that
    // would pass the block drops the copy (output becomes null, `outputDropped`
    // is set) instead of stopping, so the decoder's state ends exactly as it
    // would without a block.
    bool outputIsCopy = false;
    bool outputDropped = false;

    // Hands the decoder a window whose contents are unknown: the next
    // non-solid member clears all of it. Later clears cover only the part
    // written since (the rest is still zero), so a window kept from one member
    // to the next costs what it was used for, not its size.
    void setWindow(unsigned char* w) {
        window = w;
        windowDirty = kWindowSize;
    }
    // Clears everything a non-solid member starts from (window included).
    void resetState();
    // Decodes one member. `solid` continues the window and tables of the member
    // decoded before it. Returns 0 when it stopped on damaged input (the packed
    // data ran out, an impossible table, output past the block), else 1.
    int unpack(bool solid);

private:
    // Bit input: bits are read most significant first. The 16 bits at the bit
    // position come from a big-endian load of four bytes (the buffer's zero
    // tail keeps the fourth inside it).
    unsigned peek16() const {
        uint32_t v;
        std::memcpy(&v, inBuffer + inPos, sizeof v);
        v = __builtin_bswap32(v);
        return static_cast<uint32_t>(v << inBit) >> 16;
    }
    void skipBits(unsigned n) {
        unsigned bits = static_cast<unsigned>(inBit) + n;
        inPos += static_cast<int>(bits >> 3);
        inBit = static_cast<int>(bits & 7);
    }
    unsigned readBits(unsigned n) {
        unsigned v = peek16() >> (16 - n);
        skipBits(n);
        return v;
    }
    bool inputExhausted() const { return inPos >= inEnd; }
    unsigned readPacked(unsigned char* dst, unsigned count);
    void firstFill();
    void refill();
    bool readTables();
    void buildTable(DecodeTable& table, const unsigned char* lengths, int count);
    RAR20_HOT_INLINE unsigned decodeSymbol(const DecodeTable& table) {
        unsigned v = peek16() & 0xFFFE;
        unsigned quick = table.quick[v >> 6];
        if (quick != 0) {
            skipBits(quick >> 9);
            return quick & 511;
        }
        return decodeLongSymbol(table, v);
    }
    unsigned decodeLongSymbol(const DecodeTable& table, unsigned v);
    // The runs decode symbols while none of the checks of the main loop is due
    // (see unpack); they return true when they stopped at a table switch.
    bool decodeAudioRun(uint32_t& pos, uint32_t quietEnd, int quietIn);
    bool decodeLzRun(uint32_t& pos, uint32_t& quietEnd, int quietIn);
    uint32_t copyMatch(uint32_t pos, uint32_t length, uint32_t distance);
    void flush();

    uint32_t decodePos = 0;
    uint32_t flushPos = 0;
    uint32_t windowDirty = kWindowSize;  // window bytes from here on are zero
    bool stopped = false;      // damaged input or output past the block
    bool tablesValid = false;  // the last table read completed

    unsigned char inBuffer[kInBufferSize + kInCarry] = {};  // tail stays zero for peeks
    int inPos = 0;
    int inBit = 0;
    int inEnd = 0;

    uint32_t recentDistances[4] = {};
    uint32_t recentIndex = 0;
    uint32_t lastDistance = 0;
    uint32_t lastLength = 0;

    bool audioMode = false;
    int channelCount = 1;
    int currentChannel = 0;
    int channelDelta = 0;
    AudioChannel audioChannels[4] = {};

    unsigned char previousLengths[kMaxTableSize] = {};
    DecodeTable codeLengthTable;
    DecodeTable literalTable;
    DecodeTable distanceTable;
    DecodeTable repeatTable;
    DecodeTable audioTables[4];
};

}  // namespace rar20
