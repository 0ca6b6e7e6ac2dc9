// Fixture writer for RAR archives: stored members with correct header CRCs, and
// a RAR 2.0 encoder driven by an explicit list of tokens (so that a test can ask
// for every symbol kind, table change and audio block it wants) or by a plain
// greedy LZ compressor. The encoder models the unpacker's state itself (recent
// distances, last match, audio filters, previous code lengths) from the format's
// rules, and computes each member's bytes from its tokens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rarwriter {

using Bytes = std::vector<unsigned char>;

struct Token {
    enum Kind {
        Literal,     // a: byte
        Match,       // a: length, b: distance (symbols 270 to 297)
        RepeatLast,  // symbol 256: the previous match again
        Recent,      // a: slot 0..3 (0 most recent), b: length (symbols 257 to 260)
        Short,       // a: distance 1..256, length 2 (symbols 261 to 268)
        NewTables,   // a: audio channels (0: LZ), keep: add to the previous lengths
        Audio,       // a: byte wanted; coded as the delta from the channel's prediction
    };
    Kind kind;
    uint32_t a = 0;
    uint32_t b = 0;
    bool keep = false;
};

inline Token lit(unsigned char c) { return {Token::Literal, c, 0, false}; }
inline Token match(uint32_t length, uint32_t distance) { return {Token::Match, length, distance, false}; }
inline Token repeatLast() { return {Token::RepeatLast, 0, 0, false}; }
inline Token recent(uint32_t slot, uint32_t length) { return {Token::Recent, slot, length, false}; }
inline Token shortMatch(uint32_t distance) { return {Token::Short, distance, 0, false}; }
inline Token lzTables(bool keep = false) { return {Token::NewTables, 0, 0, keep}; }
inline Token audioTables(uint32_t channels, bool keep = false) { return {Token::NewTables, channels, 0, keep}; }
inline Token audio(unsigned char c) { return {Token::Audio, c, 0, false}; }

std::vector<Token> literals(const std::string& text);
std::vector<Token> audioBytes(const Bytes& data);

struct Member {
    std::string name;
    // Stored members: the bytes. Compressed members with no tokens: the bytes,
    // compressed greedily. With tokens, the bytes are what the tokens produce.
    Bytes data;
    bool compressed = false;
    std::vector<Token> tokens;

    // Header fields; the defaults describe an intact RAR 2.0 member.
    unsigned char unpackVersion = 20;
    unsigned char method = 0;        // 0: 0x30 when stored, 0x33 when compressed
    int solidFlag = -1;              // -1: set on every compressed member after the first of a solid archive
    bool encrypted = false;          // sets the flag only; the data is not encrypted
    int64_t crcOverride = -1;        // file CRC to write instead of the true one
    int64_t unpackedOverride = -1;   // unpacked size to write instead of the true one
    int64_t packedOverride = -1;     // packed size to write instead of the true one
    int nameSizeOverride = -1;       // name size field to write instead of the true one
};

struct Options {
    bool solid = false;
    bool alternativeMark = false;  // "Thyrmo!" instead of the RAR mark
    uint16_t mainHeaderSize = 13;
};

struct Built {
    Bytes archive;
    std::vector<Bytes> contents;     // the bytes each member unpacks to
    std::vector<uint64_t> dataStart; // offset of each member's packed data
    std::vector<uint64_t> headerStart;
};

// Writes the archive. Members are encoded in order; in a solid archive each
// compressed member continues the window and tables of the one before it.
Built writeArchive(const std::vector<Member>& members, const Options& options = {});

// A non-solid archive block of any type (for walk tests): header with
// `extra` bytes after the 7 common ones, and a data area when data is non-empty.
Bytes rawBlock(unsigned char type, uint16_t flags, const Bytes& extra, const Bytes& data);
// The mark and main header alone.
Bytes archiveStart(const Options& options = {});

// Writes bytes to a file; returns false on failure.
bool writeFile(const std::string& path, const Bytes& bytes);

// CRC-32 as RAR uses it, written independently of the program's.
uint32_t crc32(const unsigned char* data, size_t size);

// Extracts member `index` (in lsar's order) with the independent `unar`
// program; false when unar fails or is missing.
bool unarExtract(const std::string& archivePath, int index, Bytes& out);
bool unarAvailable();

// Deterministic test data.
Bytes textLikeData(size_t size, uint32_t seed);
Bytes audioLikeData(size_t size, int channels, uint32_t seed);

}  // namespace rarwriter
