// RAR reader and RAR 2.0 unpacker: real archives, writer-made archives that
// exercise every symbol kind (each also extracted by the independent unar for
// the same bytes), and damaged input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "resources/Rar20Decoder.h"
#include "resources/RarMemberCache.h"
#include "tests/resources/RarTestSupport.h"

// fstat is wrapped at link time so that a test can stand for a file system
// whose clocks tick coarsely: while pinned, every regular file reports the
// pinned modification and change times, so that a rewrite can leave them as
// they were. Unpinned, the call passes through.
namespace {
struct PinnedTimes {
    bool modified = false, changed = false;
    timespec modifiedAt{}, changedAt{};
};
PinnedTimes g_pinned;
}  // namespace

extern "C" int __real_fstat(int fd, struct stat* st);
extern "C" int __wrap_fstat(int fd, struct stat* st) {
    const int r = __real_fstat(fd, st);
    if (r == 0 && S_ISREG(st->st_mode)) {
        if (g_pinned.modified) st->st_mtim = g_pinned.modifiedAt;
        if (g_pinned.changed) st->st_ctim = g_pinned.changedAt;
    }
    return r;
}

namespace {

using namespace rarwriter;
using rartest::Extracted;
using rartest::TempDir;
using rartest::extract;

std::string hexCrc(uint32_t c) {
    char b[16];
    std::snprintf(b, sizeof b, "%08x", c);
    return b;
}

// ---------------------------------------------------------------- real archives

TEST(RarRealArchives, Rar20MembersMatchTheirCrcAndUnar) {
    std::string dir = rartest::fixtures();
    if (dir.empty()) GTEST_SKIP() << "real archives not found (ZZ_FIXTURES)";
    bool haveUnar = unarAvailable();
    for (const char* file : {"Rar2.rar", "v20-multimember.rar", "rar2-unix-owner.rar"}) {
        std::string path = dir + "/" + file;
        RarArchive rar;
        rar.allocate = std::malloc;
        rar.release = std::free;
        int n = rar.list(path.c_str());
        ASSERT_GT(n, 0) << file;
        for (int i = 0; i < n; ++i) {
            const RarEntry& e = rar.listing[static_cast<size_t>(i)];
            Extracted x = extract(path, e.name);
            ASSERT_EQ(x.result, 1) << file << ": " << e.name;
            ASSERT_EQ(static_cast<uint32_t>(x.size), e.unpackedSize) << e.name;
            EXPECT_EQ(hexCrc(crc32(x.bytes.data(), x.bytes.size())), hexCrc(e.fileCrc)) << e.name;
            if (haveUnar && e.unpackedSize > 0) {
                Bytes ref;
                ASSERT_TRUE(unarExtract(path, i, ref)) << file << " #" << i;
                EXPECT_TRUE(ref == x.bytes) << file << ": " << e.name << " differs from unar";
            }
        }
    }
}

TEST(RarRealArchives, KnownMembersAndUnsupportedMethods) {
    std::string dir = rartest::fixtures();
    if (dir.empty()) GTEST_SKIP() << "real archives not found (ZZ_FIXTURES)";
    // Listed sizes and CRCs from the archives' own headers.
    Extracted exe = extract(dir + "/Rar2.rar", "EXE/TEST.EXE");  // case and separator ignored
    ASSERT_EQ(exe.result, 1);
    EXPECT_EQ(exe.size, 45056);
    EXPECT_EQ(hexCrc(crc32(exe.bytes.data(), exe.bytes.size())), "cfb109c8");
    Extracted jpg = extract(dir + "/Rar2.rar", "jpg_test.jpg");
    ASSERT_EQ(jpg.result, 1);
    EXPECT_EQ(hexCrc(crc32(jpg.bytes.data(), jpg.bytes.size())), "088814e3");
    Extracted b = extract(dir + "/v20-multimember.rar", "b.txt");
    ASSERT_EQ(b.result, 1);
    EXPECT_EQ(hexCrc(crc32(b.bytes.data(), b.bytes.size())), "7c864666");

    // Unpack version 29 is refused; the 1.5 method is decoded as 2.0 and fails
    // its CRC; a stored member of the 1.5 archive is fine.
    for (auto [file, name, want] : {std::make_tuple("Rar4.rar", "exe\\test.exe", 0),
                                    std::make_tuple("Rar4.rar", "jpg\\test.jpg", 0),
                                    std::make_tuple("rar15-comment.rar", "FILE1.TXT", 0),
                                    std::make_tuple("rar15-comment.rar", "FILE2.TXT", 1)}) {
        Extracted x = extract(dir + "/" + file, name);
        EXPECT_EQ(x.result, want) << file << ": " << name;
        if (want == 0) {
            EXPECT_TRUE(x.bufferNull);
            EXPECT_EQ(x.size, 0);
        }
    }

    // The old-style sub-block after file.txt ends the walk.
    RarArchive rar;
    rar.allocate = std::malloc;
    rar.release = std::free;
    EXPECT_EQ(rar.list((dir + "/rar2-unix-owner.rar").c_str()), 1);
    EXPECT_EQ(rar.listing[0].name, "file.txt");
    EXPECT_EQ(rar.list((dir + "/Rar4.rar").c_str()), 5);
}

// ---------------------------------------------------------------- writer-made

// Checks every member: our reader gives the writer's bytes, and so does unar
// (on the same archive with the RAR mark).
void expectRoundTrip(const std::vector<Member>& members, const Options& options, const std::string& label,
                     bool withUnar = true) {
    TempDir dir;
    Built built = writeArchive(members, options);
    std::string path = dir.file("a.rar");
    ASSERT_TRUE(writeFile(path, built.archive));
    for (size_t i = 0; i < members.size(); ++i) {
        Extracted x = extract(path, members[i].name);
        ASSERT_EQ(x.result, 1) << label << ": member " << members[i].name;
        ASSERT_EQ(x.bytes.size(), built.contents[i].size()) << label << ": " << members[i].name;
        EXPECT_TRUE(x.bytes == built.contents[i]) << label << ": " << members[i].name << " differs";
    }
    if (!withUnar || !unarAvailable()) return;
    Options plain = options;
    plain.alternativeMark = false;
    Built ref = writeArchive(members, plain);
    std::string refPath = dir.file("ref.rar");
    ASSERT_TRUE(writeFile(refPath, ref.archive));
    for (size_t i = 0; i < members.size(); ++i) {
        if (ref.contents[i].empty()) continue;  // unar writes nothing to stdout
        Bytes u;
        ASSERT_TRUE(unarExtract(refPath, static_cast<int>(i), u)) << label << ": unar failed on " << members[i].name;
        EXPECT_TRUE(u == ref.contents[i]) << label << ": unar gives other bytes for " << members[i].name << " ("
                                          << u.size() << " against " << ref.contents[i].size() << ")";
    }
}

Member compressedMember(const std::string& name, std::vector<Token> tokens) {
    Member m;
    m.name = name;
    m.compressed = true;
    m.tokens = std::move(tokens);
    return m;
}

std::vector<Token> concat(std::initializer_list<std::vector<Token>> parts) {
    std::vector<Token> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<Token> literalsOf(const Bytes& data) {
    std::vector<Token> t;
    for (unsigned char c : data) t.push_back(lit(c));
    return t;
}

std::vector<Token> recentCase(uint32_t slot) {
    return concat({literals("0123456789"), {shortMatch(10), shortMatch(9), shortMatch(8), shortMatch(7)},
                   {recent(slot, 2)}});
}

struct StreamCase {
    const char* label;
    std::function<std::vector<Token>()> tokens;
    const char* expectedPrefix;  // the bytes the rules give, where short enough to state
};

TEST(RarWriterArchives, EverySymbolKindDecodesToTheBytesItsRulesGive) {
    const StreamCase cases[] = {
        {"literals", [] { return literals("plain literal bytes"); }, "plain literal bytes"},
        {"match shorter distance than length",
         [] { return concat({literals("x"), {match(10, 1)}}); }, "xxxxxxxxxxx"},
        {"256 repeats the last match",
         [] { return concat({literals("abcd"), {match(3, 4), repeatLast()}}); }, "abcdabcdab"},
        // After short matches at distances 10, 9, 8 and 7, slot k is the (k+1)-th most recent.
        {"257 takes the most recent distance", [] { return recentCase(0); }, "012345678901346790" "13"},
        {"258 takes the second most recent", [] { return recentCase(1); }, "012345678901346790" "01"},
        {"259 takes the third most recent", [] { return recentCase(2); }, "012345678901346790" "90"},
        {"260 takes the fourth most recent", [] { return recentCase(3); }, "012345678901346790" "89"},
        {"261 to 268 short distances at each slot edge",
         [] {
             Bytes d = textLikeData(300, 7);
             std::vector<Token> t = literalsOf(d);
             for (uint32_t dist : {1u, 4u, 5u, 8u, 9u, 16u, 17u, 32u, 33u, 64u, 65u, 128u, 129u, 192u, 193u, 256u}) {
                 t.push_back(shortMatch(dist));
             }
             return t;
         },
         nullptr},
        {"270 to 297 every length slot and its bounds",
         [] {
             std::vector<Token> t = literalsOf(textLikeData(600, 3));
             for (uint32_t len : {3u, 10u, 11u, 12u, 18u, 19u, 34u, 35u, 66u, 67u, 130u, 131u, 226u, 227u, 258u}) {
                 t.push_back(match(len, 500));
             }
             return t;
         },
         nullptr},
        {"distances at and past 0x101, 0x2000 and 0x40000 with their length bonuses",
         [] {
             std::vector<Token> t = literalsOf(textLikeData(0x50000, 11));
             for (uint32_t dist : {0x100u, 0x101u, 0x1FFFu, 0x2000u, 0x3FFFFu, 0x40000u, 0x4FFFFu}) {
                 uint32_t bonus = (dist >= 0x2000) + (dist >= 0x40000);
                 t.push_back(match(3 + bonus, dist));
                 t.push_back(match(258 + bonus, dist));
                 t.push_back(repeatLast());
                 uint32_t recentBonus = bonus + (dist >= 0x101);
                 t.push_back(recent(0, 2 + recentBonus));
                 t.push_back(recent(0, 257 + recentBonus));
                 t.push_back(lit('#'));
             }
             return t;
         },
         nullptr},
        {"table changes with and without the keep bit",
         [] {
             return concat({literals("first table "), {match(6, 6)}, {lzTables(true)}, literals("kept lengths "),
                            {match(4, 13)}, {lzTables(false)}, literals("fresh ZZZZ"), {match(8, 1)},
                            {lzTables(true)}, literals("!")});
         },
         "first table table kept lengths keptfresh ZZZZZZZZZZZZ!"},
    };
    int n = 0;
    for (const StreamCase& c : cases) {
        Member m = compressedMember("m" + std::to_string(n++), c.tokens());
        if (c.expectedPrefix != nullptr) {
            Built b = writeArchive({m});
            std::string want = c.expectedPrefix;
            EXPECT_EQ(std::string(b.contents[0].begin(), b.contents[0].end()), want) << c.label << " (writer model)";
        }
        expectRoundTrip({m}, {}, c.label);
    }
}

TEST(RarWriterArchives, AudioBlocksForOneTwoAndFourChannelsAndSwitchesWithLz) {
    for (int channels : {1, 2, 4}) {
        Bytes data = audioLikeData(6000, channels, static_cast<uint32_t>(channels));
        Member m = compressedMember("audio" + std::to_string(channels),
                                    concat({{audioTables(static_cast<uint32_t>(channels))}, audioBytes(data)}));
        expectRoundTrip({m}, {}, "audio channels " + std::to_string(channels));
    }
    // LZ, audio, LZ again, audio with kept lengths, and back with kept lengths.
    Bytes a1 = audioLikeData(3001, 2, 5);
    Bytes a2 = audioLikeData(2000, 2, 6);
    Member mixed = compressedMember(
        "mixed", concat({literals("lz before audio "), {match(12, 7)}, {audioTables(2)}, audioBytes(a1),
                         {lzTables(false)}, literals("lz between "), {match(20, 3000)}, {audioTables(2, false)},
                         audioBytes(a2), {audioTables(2, true)}, audioBytes(a1), {lzTables(true)},
                         literals("end")}));
    expectRoundTrip({mixed}, {}, "audio and LZ switches");
}

// Audio decoding pauses where input is refilled, output flushed and the
// window ends, and a channel's filter state must come through a switch to
// fewer channels untouched: a three-channel member longer than the window,
// and one going from four channels to three and back in mid-stretch.
TEST(RarWriterArchives, AudioAcrossRefillsFlushesTheWindowEndAndChannelChanges) {
    Member wide = compressedMember("wide", concat({{audioTables(3)}, audioBytes(audioLikeData(0x100000 + 4099, 3, 12))}));
    Bytes four = audioLikeData(1001, 4, 13);
    Bytes three = audioLikeData(750, 3, 14);
    Member changes = compressedMember("changes", concat({{audioTables(4)}, audioBytes(four), {audioTables(3, true)},
                                                         audioBytes(three), {audioTables(4, true)}, audioBytes(four)}));
    expectRoundTrip({wide, changes}, {}, "long audio and channel changes");
}

TEST(RarWriterArchives, LargeMemberWrapsTheWindow) {
    Member big;
    big.name = "big.bin";
    big.compressed = true;
    big.data = textLikeData(2600000, 21);
    // Literals and long-distance copies around the wrap.
    Member wrap = compressedMember(
        "wrap.bin", concat({literalsOf(textLikeData(0x100000 - 100, 4)), {match(258, 0xFFFF0), match(260, 0x40000)},
                            literalsOf(textLikeData(5000, 5)), {match(200, 0x100000 - 40), recent(0, 100)}}));
    expectRoundTrip({big, wrap}, {}, "window wrap");
}

TEST(RarWriterArchives, SolidMembersCopyFromEarlierOnes) {
    Bytes shared = textLikeData(40000, 8);
    std::vector<Member> ms(3);
    for (int i = 0; i < 3; ++i) {
        ms[static_cast<size_t>(i)].name = "solid" + std::to_string(i);
        ms[static_cast<size_t>(i)].compressed = true;
        Bytes d = shared;
        Bytes extra = textLikeData(5000, static_cast<uint32_t>(50 + i));
        d.insert(d.end(), extra.begin(), extra.end());
        ms[static_cast<size_t>(i)].data = d;
    }
    Options solid;
    solid.solid = true;
    expectRoundTrip(ms, solid, "solid three members");

    // Explicit streams: the second member continues the first one's tables, the
    // third starts with fresh ones, and both copy bytes that only an earlier
    // member wrote.
    std::vector<Member> explicitMs = {
        compressedMember("one", literals("alpha beta gamma ")),
        compressedMember("two", {match(17, 17), lit('!')}),
        compressedMember("three", {lzTables(false), match(40, 35)}),
    };
    Built b = writeArchive(explicitMs, solid);
    EXPECT_EQ(std::string(b.contents[1].begin(), b.contents[1].end()), "alpha beta gamma !");
    EXPECT_EQ(std::string(b.contents[2].begin(), b.contents[2].end()),
              "alpha beta gamma alpha beta gamma !alpha");
    expectRoundTrip(explicitMs, solid, "solid explicit");

    // The third member's tables written after the second member's last symbol:
    // the unpacker reads them in its last-tables step. (unar does not take that
    // step, so these bytes are checked against the rules' result alone.)
    explicitMs[1].tokens.push_back(lzTables(false));
    explicitMs[2].tokens.erase(explicitMs[2].tokens.begin());
    Built late = writeArchive(explicitMs, solid);
    EXPECT_EQ(late.contents[2], b.contents[2]);
    expectRoundTrip(explicitMs, solid, "solid, tables after the last symbol", false);

    // Solid audio: the channel filters carry over.
    Bytes a = audioLikeData(4000, 2, 9);
    std::vector<Member> audioMs = {
        compressedMember("a1", concat({{audioTables(2)}, audioBytes(Bytes(a.begin(), a.begin() + 2001))})),
        compressedMember("a2", audioBytes(Bytes(a.begin() + 2001, a.end()))),
    };
    expectRoundTrip(audioMs, solid, "solid audio");
}

TEST(RarWriterArchives, ZeroSizeMembersAndBothMarks) {
    Member storedEmpty;
    storedEmpty.name = "empty.txt";
    Member packedEmpty = compressedMember("empty.bin", {});
    Member stored;
    stored.name = "dir\\stored.txt";
    const char* text = "stored bytes";
    stored.data.assign(text, text + std::strlen(text));
    for (bool alternative : {false, true}) {
        Options o;
        o.alternativeMark = alternative;
        expectRoundTrip({storedEmpty, packedEmpty, stored}, o, alternative ? "Thyrmo! mark" : "RAR mark");
        TempDir dir;
        Built built = writeArchive({storedEmpty, stored}, o);
        ASSERT_TRUE(writeFile(dir.file("m.rar"), built.archive));
        Extracted e = extract(dir.file("m.rar"), "EMPTY.TXT");
        EXPECT_EQ(e.result, 1);
        EXPECT_FALSE(e.bufferNull);
        EXPECT_EQ(e.size, 0);
    }
}

// The member check: the reader's CRC (blocks of 16 bytes and a byte tail)
// against the writer's own, a byte at a time, at every length around the block
// sizes and at unaligned starts, and the check value of the CRC-32 in use.
TEST(RarCrc, MatchesTheWritersCrcAtAnyLengthAndAlignment) {
    EXPECT_EQ(hexCrc(rarCrc32("123456789", 9)), "cbf43926");
    EXPECT_EQ(hexCrc(rarCrc32("", 0)), "00000000");
    Bytes data = textLikeData(70000, 7);
    for (size_t i = 0; i < data.size(); i += 3) {
        data[i] = static_cast<unsigned char>(data[i] * 31 + i);  // all byte values
    }
    const size_t lengths[] = {1, 15, 16, 17, 63, 64, 65, 127, 128, 129, 143, 144, 191, 192, 255, 256, 257, 4099, 65536};
    for (size_t start = 0; start < 4; ++start) {
        for (size_t n : lengths) {
            EXPECT_EQ(hexCrc(rarCrc32(data.data() + start, n)), hexCrc(crc32(data.data() + start, n)))
                << n << " bytes from " << start;
        }
    }
}

// ---------------------------------------------------------------- the walk and the names

TEST(RarArchiveWalk, ListingNamesAndOtherBlocks) {
    TempDir dir;
    Member a;
    a.name = "Scenes\\Part1.ksf";
    a.data = {1, 2, 3};
    Member b = compressedMember("scenes/part1.KSF", literals("second copy"));
    Member c;
    c.name = std::string(300, 'n');
    c.data = {9};
    Built built = writeArchive({a, b, c});
    std::string path = dir.file("w.rar");
    ASSERT_TRUE(writeFile(path, built.archive));

    RarArchive rar;
    rar.allocate = std::malloc;
    rar.release = std::free;
    ASSERT_EQ(rar.list(path.c_str()), 3);
    EXPECT_EQ(rar.listing[0].name, "Scenes\\Part1.ksf");
    EXPECT_EQ(rar.listing[0].unpackedSize, 3u);
    EXPECT_EQ(rar.listing[0].method, 0x30);
    EXPECT_EQ(rar.listing[1].unpackVersion, 20);
    EXPECT_EQ(rar.listing[2].name.size(), 259u);
    EXPECT_EQ(rar.listing[2].nameSize, 259);

    // `\`, `/` and `_` are equal and case is ignored; the first match wins.
    for (const char* name : {"scenes/part1.ksf", "SCENES_PART1.KSF", "Scenes\\Part1.ksf"}) {
        Extracted x = extract(path, name);
        ASSERT_EQ(x.result, 1) << name;
        EXPECT_EQ(x.bytes, (Bytes{1, 2, 3})) << name;
    }
    EXPECT_EQ(extract(path, "scenes/part1.ksf.").result, 0);
    EXPECT_EQ(extract(path, "missing").result, 0);
    // A name stored longer than 259 bytes is not found by its first 259 bytes.
    EXPECT_EQ(extract(path, std::string(259, 'n')).result, 0);
    EXPECT_EQ(extract(path, std::string(300, 'n')).result, 0);

    // Another block type with a data area between two file headers is skipped;
    // a sub-block ends the walk.
    Bytes withOther(built.archive.begin(), built.archive.begin() + static_cast<long>(built.headerStart[1]));
    Bytes other = rawBlock(0x7A, 0, {'C', 'M', 'T'}, Bytes(50, 0xEE));
    withOther.insert(withOther.end(), other.begin(), other.end());
    withOther.insert(withOther.end(), built.archive.begin() + static_cast<long>(built.headerStart[1]),
                     built.archive.end());
    ASSERT_TRUE(writeFile(path, withOther));
    EXPECT_EQ(rar.list(path.c_str()), 3);
    EXPECT_EQ(extract(path, std::string("scenes/part1.ksf")).result, 1);

    Bytes subFirst = archiveStart();
    Bytes sub = rawBlock(0x77, 0, Bytes(8, 0), Bytes(10, 1));
    subFirst.insert(subFirst.end(), sub.begin(), sub.end());
    subFirst.insert(subFirst.end(), built.archive.begin() + static_cast<long>(built.headerStart[0]),
                    built.archive.end());
    ASSERT_TRUE(writeFile(path, subFirst));
    EXPECT_EQ(rar.list(path.c_str()), 0);
    EXPECT_EQ(extract(path, "scenes/part1.ksf").result, 0);
}

TEST(RarArchiveWalk, AMemberIsFoundByItsWholeName) {
    TempDir dir;
    Member old;
    old.name = "work3.ksf.old";
    old.data = {1, 1, 1};
    Member current = compressedMember("work3.ksf", literals("current"));
    std::string path = dir.file("n.rar");
    ASSERT_TRUE(writeFile(path, writeArchive({old, current}).archive));

    Extracted x = extract(path, "work3.ksf");
    ASSERT_EQ(x.result, 1);
    EXPECT_EQ(std::string(x.bytes.begin(), x.bytes.end()), "current");
    EXPECT_EQ(extract(path, "work3").result, 0);
    EXPECT_EQ(extract(path, "work3.ksf.old").bytes, (Bytes{1, 1, 1}));
}

// ---------------------------------------------------------------- damaged input

TEST(RarDamaged, TruncationAnywhereFailsOnlyTheMembersItCuts) {
    TempDir dir;
    Member s;
    s.name = "s";
    s.data = textLikeData(100, 1);
    Member c;
    c.name = "c";
    c.compressed = true;
    c.data = textLikeData(3000, 2);
    Member a = compressedMember("a", concat({{audioTables(2)}, audioBytes(audioLikeData(500, 2, 3))}));
    Built built = writeArchive({s, c, a});
    std::string path = dir.file("t.rar");
    std::vector<size_t> ends;
    for (size_t i = 0; i < 3; ++i) {
        ends.push_back(i + 1 < 3 ? built.headerStart[i + 1] : built.archive.size());
    }
    for (size_t cut = 0; cut < built.archive.size(); ++cut) {
        ASSERT_TRUE(writeFile(path, Bytes(built.archive.begin(), built.archive.begin() + static_cast<long>(cut))));
        for (size_t i = 0; i < 3; ++i) {
            Extracted x = extract(path, std::string(1, "sca"[i]));
            int want = cut >= ends[i] ? 1 : 0;
            ASSERT_EQ(x.result, want) << "cut at " << cut << ", member " << i;
            if (want == 0) {
                ASSERT_TRUE(x.bufferNull);
                ASSERT_EQ(x.size, 0);
            } else {
                ASSERT_TRUE(x.bytes == built.contents[i]);
            }
        }
    }
}

TEST(RarDamaged, FlippedBytesNeverYieldWrongData) {
    TempDir dir;
    Member c;
    c.name = "c";
    c.compressed = true;
    c.data = textLikeData(5000, 12);
    Member a = compressedMember("a", concat({{audioTables(4)}, audioBytes(audioLikeData(800, 4, 1))}));
    Built built = writeArchive({c, a});
    std::string path = dir.file("f.rar");
    int failures = 0;
    int trials = 0;
    for (size_t pos = 0; pos < built.archive.size(); ++pos) {
        Bytes damaged = built.archive;
        damaged[pos] ^= 0x55;
        ASSERT_TRUE(writeFile(path, damaged));
        for (size_t i = 0; i < 2; ++i) {
            Extracted x = extract(path, std::string(1, "ca"[i]));
            ++trials;
            if (x.result == 1) {
                ASSERT_TRUE(x.bytes == built.contents[i]) << "flip at " << pos << " returned wrong bytes";
            } else {
                ASSERT_TRUE(x.bufferNull);
                ASSERT_EQ(x.size, 0);
                ++failures;
            }
        }
    }
    // Flips in a member's own packed data or CRC always fail it.
    for (size_t i = 0; i < 2; ++i) {
        size_t end = i == 0 ? built.headerStart[1] : built.archive.size();
        // (The writer's last three bytes may hold only padding bits.)
        for (size_t pos = built.dataStart[i]; pos + 3 < end; ++pos) {
            Bytes damaged = built.archive;
            damaged[pos] ^= 0x55;
            ASSERT_TRUE(writeFile(path, damaged));
            ASSERT_EQ(extract(path, std::string(1, "ca"[i])).result, 0) << "flip at " << pos;
        }
    }
    EXPECT_GT(failures, trials / 4);
}

// Packed data made by hand: a table read whose first code-length symbol is 16.
Bytes repeatAtFirstPosition() {
    Bytes out;
    int bitCount = 0;
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bitCount % 8 == 0) out.push_back(0);
            if ((v >> i) & 1) out.back() |= static_cast<unsigned char>(0x80 >> (bitCount % 8));
            ++bitCount;
        }
    };
    put(0, 2);  // LZ tables, no kept lengths
    for (int s = 0; s < 19; ++s) put(s == 0 || s == 16 ? 1 : 0, 4);  // symbol 0: code 0, 16: code 1
    put(1, 1);   // 16 at position 0
    put(3, 2);   // six copies
    for (int i = 0; i < 40; ++i) put(0, 1);
    return out;
}

TEST(RarDamaged, HeadersSizesAndStreamsThatCannotBeRight) {
    TempDir dir;
    std::string path = dir.file("d.rar");
    Member good = compressedMember("good", literals("good member data"));
    Built base = writeArchive({good});
    size_t h = base.headerStart[0];

    struct Case {
        const char* label;
        std::function<Bytes()> make;
    };
    auto patch = [&](size_t offset, std::initializer_list<unsigned char> bytes) {
        Bytes b = base.archive;
        size_t i = offset;
        for (unsigned char v : bytes) b[i++] = v;
        return b;
    };
    const Case cases[] = {
        {"empty file", [] { return Bytes(); }},
        {"bad mark", [&] { return patch(0, {'R', 'a', 'r', '?'}); }},
        {"mark only", [&] { return Bytes(base.archive.begin(), base.archive.begin() + 7); }},
        {"header size below 7", [&] { return patch(h + 5, {6, 0}); }},
        {"header size smaller than its name", [&] { return patch(h + 5, {33, 0}); }},
        {"unpacked size 0xFFFFFFFF", [&] { return patch(h + 11, {0xFF, 0xFF, 0xFF, 0xFF}); }},
        {"unpacked size 0x7FFFFFFF", [&] { return patch(h + 11, {0xFF, 0xFF, 0xFF, 0x7F}); }},
        {"unpacked size larger than its data can give", [&] { return patch(h + 11, {0x00, 0x00, 0x10, 0x00}); }},
        {"unpacked size one more", [&] {
             Bytes b = base.archive;
             b[h + 11] = static_cast<unsigned char>(b[h + 11] + 1);
             return b;
         }},
        {"packed size past the end", [&] { return patch(h + 7, {0xFF, 0xFF, 0x00, 0x00}); }},
        {"unpack version 12", [&] { return patch(h + 24, {12}); }},
        {"unpack version 29", [&] { return patch(h + 24, {29}); }},
        {"code 16 at the first position", [&] {
             Member m;
             m.name = "good";
             m.data = repeatAtFirstPosition();
             m.method = 0x33;
             m.unpackedOverride = 6;
             Built b = writeArchive({m});
             return b.archive;
         }},
        {"packed data that ends before the member", [&] {
             // A stream of table switches only: it must stop when the data ends.
             Member m = compressedMember("good", {});
             for (int i = 0; i < 20; ++i) m.tokens.push_back(lzTables(i % 2 == 0));
             m.unpackedOverride = 50000;
             return writeArchive({m}).archive;
         }},
        {"stored member shorter than its unpacked size", [&] {
             Member m;
             m.name = "good";
             m.data = {1, 2, 3, 4};
             m.unpackedOverride = 10;
             return writeArchive({m}).archive;
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(path, c.make()));
        Extracted x = extract(path, "good");
        EXPECT_EQ(x.result, 0) << c.label;
        EXPECT_TRUE(x.bufferNull) << c.label;
        EXPECT_EQ(x.size, 0) << c.label;
    }
    // The intact archive, for contrast.
    ASSERT_TRUE(writeFile(path, base.archive));
    EXPECT_EQ(extract(path, "good").result, 1);
}

TEST(RarDamaged, NothingCarriesOverIntoTheFirstMemberOfAnExtraction) {
    TempDir dir;
    // A solid extraction leaves window and tables behind ...
    Options solid;
    solid.solid = true;
    std::vector<Member> ms = {compressedMember("p", literals("priming data priming data")),
                              compressedMember("q", {match(12, 25)})};
    ASSERT_TRUE(writeFile(dir.file("s.rar"), writeArchive(ms, solid).archive));
    ASSERT_EQ(extract(dir.file("s.rar"), "q").result, 1);
    // ... and a first member whose solid flag is set starts from a cleared state
    // with tables of its own, whatever was decoded before.
    Member lone = compressedMember("lone", concat({literals("zz"), {match(6, 2)}}));
    lone.solidFlag = 1;
    Built b = writeArchive({lone}, solid);
    ASSERT_TRUE(writeFile(dir.file("l.rar"), b.archive));
    for (int round = 0; round < 2; ++round) {
        Extracted x = extract(dir.file("l.rar"), "lone");
        ASSERT_EQ(x.result, 1);
        EXPECT_EQ(std::string(x.bytes.begin(), x.bytes.end()), "zzzzzzzz");
    }
}

TEST(RarDamaged, MissingFileAndLongNames) {
    EXPECT_EQ(extract("/nonexistent/zz.rar", "a").result, 0);
    RarArchive rar;
    rar.allocate = std::malloc;
    rar.release = std::free;
    EXPECT_EQ(rar.list("/nonexistent/zz.rar"), 0);
    EXPECT_TRUE(rar.listing.empty());
    Extracted x = extract("/nonexistent/zz.rar", std::string(400, 'x'));
    EXPECT_EQ(x.result, 0);
    EXPECT_TRUE(x.bufferNull);
}

// ---------------------------------------------------------------- what the reader keeps between calls

// A settled solid archive whose members share data, with an audio member, a
// stored member, an empty one, one that starts fresh tables, one with a wrong
// CRC and one that wraps the window.
struct SolidSet {
    std::vector<Member> members;
    size_t bad = 0;  // index of the member with the wrong CRC
};

SolidSet solidSet() {
    SolidSet s;
    auto add = [&](Member m) { s.members.push_back(std::move(m)); };
    Bytes audio = audioLikeData(30000, 2, 4);
    add(compressedMember("audio.raw", concat({{audioTables(2)}, audioBytes(audio)})));
    Bytes a = textLikeData(20000, 1);
    add(compressedMember("scenes\\a.ksf", concat({{lzTables(false)}, literalsOf(a), {match(250, 20000), match(200, 9000)}})));
    Member m1;
    m1.name = "b.ksf";
    m1.compressed = true;
    m1.data = Bytes(a.begin() + 1000, a.end());
    Bytes extra = textLikeData(60000, 2);
    m1.data.insert(m1.data.end(), extra.begin(), extra.end());
    add(m1);
    add(compressedMember("fresh.ksf", concat({{lzTables(false)}, literals("fresh tables "), {match(200, 13)}})));
    Member bad;
    bad.name = "bad.ksf";
    bad.compressed = true;
    bad.data = textLikeData(50000, 7);
    bad.crcOverride = 0x12345678;
    s.bad = s.members.size();
    add(bad);
    Member big;
    big.name = "big.ksf";
    big.compressed = true;
    big.data = textLikeData(1200000, 5);
    add(big);
    // unar reads what follows a stored or an empty member of a solid archive
    // otherwise than the rules do, so these two come last.
    Member stored;
    stored.name = "stored.bin";
    stored.data = textLikeData(1000, 3);
    add(stored);
    add(compressedMember("empty.bin", {}));
    return s;
}

TEST(RarKeptState, SolidMembersReadInAnyOrderGiveWhatUnarGives) {
    if (!unarAvailable()) GTEST_SKIP() << "unar is not installed";
    TempDir dir;
    SolidSet set = solidSet();
    Options solid;
    solid.solid = true;
    Built built = writeArchive(set.members, solid);
    const std::string path = dir.file("solid.rar");
    ASSERT_TRUE(writeFile(path, built.archive));
    ASSERT_TRUE(rartest::age(path));
    const size_t n = set.members.size();

    std::vector<Bytes> reference(n);
    for (size_t i = 0; i < n; ++i) {
        if (i == set.bad || built.contents[i].empty()) continue;  // unar refuses the one, prints nothing for the other
        ASSERT_TRUE(unarExtract(path, static_cast<int>(i), reference[i])) << set.members[i].name;
        ASSERT_TRUE(reference[i] == built.contents[i]) << "unar and the writer differ on " << set.members[i].name;
    }

    std::vector<size_t> forwards(n), backwards(n);
    for (size_t i = 0; i < n; ++i) {
        forwards[i] = i;
        backwards[i] = n - 1 - i;
    }
    const std::vector<std::pair<const char*, std::vector<size_t>>> orders = {
        {"forwards", forwards},
        {"backwards", backwards},
        {"each twice", {3, 3, 7, 7, 0, 0, 5, 5, 1, 1}},
        {"scattered", {4, 1, 6, 2, 7, 0, 5, 3, 7, 4}},
        {"forwards again", forwards},
    };
    for (const auto& [label, order] : orders) {
        for (size_t i : order) {
            const std::string& name = set.members[i].name;
            Extracted x = extract(path, name);
            if (i == set.bad) {
                EXPECT_EQ(x.result, 0) << label << ": " << name << " has a wrong CRC";
                EXPECT_TRUE(x.bufferNull) << label;
                EXPECT_EQ(x.size, 0) << label;
                continue;
            }
            ASSERT_EQ(x.result, 1) << label << ": " << name;
            ASSERT_EQ(x.bytes.size(), built.contents[i].size()) << label << ": " << name;
            EXPECT_TRUE(x.bytes == reference[i]) << label << ": " << name << " differs from unar";
        }
    }

    // A member unknown to the archive still fails, and the next read is right.
    EXPECT_EQ(extract(path, "missing.ksf").result, 0);
    Extracted last = extract(path, set.members[n - 1].name);
    ASSERT_EQ(last.result, 1);
    EXPECT_TRUE(last.bytes == reference[n - 1]);
}

TEST(RarKeptState, AReplacedArchiveIsReadAsItIsNow) {
    TempDir dir;
    const std::string path = dir.file("r.rar");
    Options solid;
    solid.solid = true;
    auto setOf = [](uint32_t seed) {
        std::vector<Member> ms(3);
        for (size_t i = 0; i < ms.size(); ++i) {
            ms[i].name = "m" + std::to_string(i);
            ms[i].compressed = true;
            ms[i].data = textLikeData(20000, seed + static_cast<uint32_t>(i));
        }
        return ms;
    };
    Built first = writeArchive(setOf(10), solid);
    ASSERT_TRUE(writeFile(path, first.archive));
    ASSERT_TRUE(rartest::age(path, 7200));
    ASSERT_TRUE(extract(path, "m0").bytes == first.contents[0]);
    ASSERT_TRUE(extract(path, "m2").bytes == first.contents[2]);  // m1 decoded on the way and kept

    // Another archive in its place: settled (dated otherwise) or just written.
    Built second = writeArchive(setOf(20), solid);
    for (bool settledAgain : {true, false}) {
        ASSERT_TRUE(writeFile(path, second.archive));
        if (settledAgain) {
            ASSERT_TRUE(rartest::age(path, 3600));
        }
        for (const char* name : {"m1", "m2", "m0"}) {
            Extracted x = extract(path, name);
            ASSERT_EQ(x.result, 1) << name << (settledAgain ? " (settled)" : " (new)");
            EXPECT_TRUE(x.bytes == second.contents[static_cast<size_t>(name[1] - '0')]) << name;
        }
    }
    // Gone: the read fails.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(extract(path, "m1").result, 0);
}

TEST(RarKeptState, AMemberStartsFromAZeroWindowWhateverWasDecodedBefore) {
    // A match reaching back past the start of a non-solid member copies from
    // the zero-filled window: "a" then zeros, whatever earlier members wrote
    // (a short one, and one that wraps the window).
    TempDir dir;
    Member small;
    small.name = "small";
    small.compressed = true;
    small.data = Bytes(3000, 'x');
    Member big;
    big.name = "big";
    big.compressed = true;
    big.data = textLikeData(1100000, 6);
    Member far = compressedMember("far", {lit('a'), match(6, 0x100000 - 1000), match(5, 0x100000 - 2990)});
    Built built = writeArchive({small, big, far});
    const Bytes& farBytes = built.contents[2];
    ASSERT_GT(farBytes.size(), 10u);
    EXPECT_EQ(farBytes[0], 'a');
    for (size_t i = 1; i < farBytes.size(); ++i) ASSERT_EQ(farBytes[i], 0) << "the rules give zeros, byte " << i;

    for (bool settledFile : {false, true}) {
        const std::string path = dir.file(settledFile ? "settled.rar" : "new.rar");
        ASSERT_TRUE(writeFile(path, built.archive));
        if (settledFile) {
            ASSERT_TRUE(rartest::age(path));
        }
        for (const char* name : {"far", "small", "far", "big", "far", "small", "big", "far"}) {
            Extracted x = extract(path, name);
            ASSERT_EQ(x.result, 1) << name;
            if (std::string(name) == "far") {
                EXPECT_TRUE(x.bytes == farBytes) << "far after other members";
            }
        }
    }
}

// Three solid members of text; `flip` changes every byte by a fixed bijection,
// which gives other contents of the same compressed size.
Built threeSolidMembers(uint32_t seed, size_t size, unsigned char flip) {
    Options solid;
    solid.solid = true;
    std::vector<Member> ms(3);
    for (size_t i = 0; i < ms.size(); ++i) {
        ms[i].name = "m" + std::to_string(i);
        ms[i].compressed = true;
        ms[i].data = textLikeData(size, seed + static_cast<uint32_t>(i));
        for (unsigned char& b : ms[i].data) b = static_cast<unsigned char>(b ^ flip);
    }
    return writeArchive(ms, solid);
}

int64_t changeTimeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

TEST(RarKeptState, AnyChangeOfTheFilesIdentityDropsWhatWasKept) {
    TempDir dir;
    const Built first = threeSolidMembers(30, 20000, 0);
    const Built sameSize = threeSolidMembers(30, 20000, 1);
    const Built otherSize = threeSolidMembers(30, 21000, 1);
    ASSERT_EQ(first.archive.size(), sameSize.archive.size());
    ASSERT_NE(first.archive.size(), otherSize.archive.size());

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec settledTime{now.tv_sec - 3600, 0};
    const timespec futureTime{now.tv_sec + 3600, 0};
    struct Case {
        const char* what;
        const Built* replacement;
        bool pinModified, pinChanged;
        bool renamed;       // put in place by a rename (a new inode), else rewritten
        timespec modified;  // the pinned modification time
    } cases[] = {
        {"only the size differs", &otherSize, true, true, false, settledTime},
        {"only the inode differs", &sameSize, true, true, true, settledTime},
        {"only the change time differs", &sameSize, true, false, false, settledTime},
        {"only the modification time differs", &sameSize, false, true, false, settledTime},
        {"nothing differs, but the file is younger than the settle time", &sameSize, true, true, false, futureTime},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("k" + std::to_string(index++) + ".rar");
        ASSERT_TRUE(writeFile(path, first.archive));
        if (!c.pinModified) {
            ASSERT_TRUE(rartest::age(path, 7200));
        }
        struct Unpin {
            ~Unpin() { g_pinned = PinnedTimes(); }
        } unpin;
        g_pinned.modified = c.pinModified;
        g_pinned.modifiedAt = c.modified;
        g_pinned.changed = c.pinChanged;
        g_pinned.changedAt = settledTime;

        ASSERT_TRUE(extract(path, "m0").bytes == first.contents[0]);
        ASSERT_TRUE(extract(path, "m2").bytes == first.contents[2]);  // m1 decoded on the way
        const int64_t changed = changeTimeOf(path);

        if (c.renamed) {
            ASSERT_TRUE(writeFile(path + ".new", c.replacement->archive));
            ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
        } else {
            // On a file system whose clock has not moved on, rewrite until the
            // change time shows the rewrite.
            for (int attempt = 0; attempt < 1000; ++attempt) {
                ASSERT_TRUE(writeFile(path, c.replacement->archive));
                if (!c.pinModified) {
                    ASSERT_TRUE(rartest::age(path, 3600));
                }
                if (c.pinChanged || changeTimeOf(path) != changed) break;
                usleep(1000);
            }
        }
        for (const char* name : {"m1", "m2", "m0"}) {
            Extracted x = extract(path, name);
            ASSERT_EQ(x.result, 1) << name;
            EXPECT_TRUE(x.bytes == c.replacement->contents[static_cast<size_t>(name[1] - '0')]) << name;
        }
    }
}

// An allocator that knows what it has handed out and not had back: given to
// the reader, it shows the memory the reader holds between calls.
struct Counted {
    std::unordered_map<void*, size_t> sizes;
    size_t live = 0;         // bytes allocated and not released
    size_t allocations = 0;  // calls that gave a block
};

Counted& counted() {
    static Counted* c = new Counted;  // never destroyed: the reader lets go of blocks until the process ends
    return *c;
}

void* countedAllocate(size_t n) {
    void* p = std::malloc(n);
    if (p != nullptr) {
        Counted& c = counted();
        c.sizes[p] = n;
        c.live += n;
        ++c.allocations;
    }
    return p;
}

void countedRelease(void* p) {
    Counted& c = counted();
    auto it = c.sizes.find(p);
    if (it != c.sizes.end()) {
        c.live -= it->second;
        c.sizes.erase(it);
    }
    std::free(p);
}

// A compressed member of exactly `size` bytes (at least 1000): 1000 bytes of
// text and copies of them, a few bytes of packed data for each 258 unpacked.
Member repetitive(const std::string& name, size_t size, uint32_t seed) {
    const uint32_t period = 1000;
    Member m = compressedMember(name, literalsOf(textLikeData(period, seed)));
    size_t left = size - period;
    if (left >= 258) {
        m.tokens.push_back(match(258, period));
        left -= 258;
    }
    for (; left >= 258; left -= 258) m.tokens.push_back(repeatLast());
    if (left >= 3) {
        m.tokens.push_back(match(static_cast<uint32_t>(left), period));
    } else {
        for (; left > 0; --left) m.tokens.push_back(lit('.'));
    }
    return m;
}

TEST(RarKeptState, MembersKeptOnTheWayStayWithinTheBudget) {
    // More than the budget unpacked: the first and third members fill it
    // exactly, the second does not fit beside the first.
    const size_t budget = rarreader::kKeptBudget;
    const std::pair<const char*, size_t> sizes[] = {
        {"first.bin", budget - 4096}, {"over.bin", 4097}, {"fits.bin", 4096}, {"last.bin", 5000}};
    std::vector<Member> members;
    for (const auto& [name, size] : sizes) {
        members.push_back(repetitive(name, size, static_cast<uint32_t>(members.size() + 1)));
    }
    Options solid;
    solid.solid = true;
    const Built built = writeArchive(members, solid);
    for (size_t i = 0; i < members.size(); ++i) ASSERT_EQ(built.contents[i].size(), sizes[i].second);
    TempDir dir;
    const std::string path = dir.file("big.rar");
    ASSERT_TRUE(writeFile(path, built.archive));
    ASSERT_TRUE(rartest::age(path));

    // The last member first: the others are decoded on the way.
    const struct Step {
        size_t member;
        bool fromKept;     // handed out as kept, nothing allocated
        size_t keptAfter;  // bytes the reader keeps after the read
    } steps[] = {
        {3, false, budget},  // first and fits kept on the way, over not
        {0, true, 4096},
        {2, true, 0},
        {1, false, budget - 4096},  // decoded from the start again: the first is kept anew
        {0, true, 0},
        {2, false, 0},  // continues from the second
        {3, false, 0},
    };
    RarArchive rar;
    rar.allocate = countedAllocate;
    rar.release = countedRelease;
    for (const Step& s : steps) {
        const std::string& name = members[s.member].name;
        const Bytes& want = built.contents[s.member];
        const size_t allocationsBefore = counted().allocations;
        char* buffer = nullptr;
        int size = 0;
        ASSERT_EQ(rar.extract(&buffer, &size, name.c_str(), path.c_str(), nullptr), 1) << name;
        ASSERT_EQ(static_cast<size_t>(size), want.size()) << name;
        EXPECT_EQ(std::memcmp(buffer, want.data(), want.size()), 0) << name << " differs";
        EXPECT_EQ(counted().allocations == allocationsBefore, s.fromKept) << name;
        rar.release(buffer);
        const size_t kept = counted().live - rar20::kWindowSize;
        EXPECT_LE(kept, budget) << "after reading " << name;
        EXPECT_EQ(kept, s.keptAfter) << "after reading " << name;
    }
    rar.clear();
    EXPECT_EQ(counted().live, rar20::kWindowSize);
}

TEST(RarKeptState, AMemberWhoseDecodeStoppedIsNotContinued) {
    // m1's header gives it 5 bytes fewer than its last match writes: read on
    // its own it fails, read on the way to m2 it is decoded to its end.
    TempDir dir;
    Options solid;
    solid.solid = true;
    Member m0 = compressedMember("m0", literals("the first member "));
    Member m1 = compressedMember("m1", concat({literals("abcdefghijklmnopqrst"), {match(20, 20)}}));
    m1.unpackedOverride = 35;
    Member m2 = compressedMember("m2", concat({literals("the third member"), {match(8, 24)}}));
    const Built built = writeArchive({m0, m1, m2}, solid);
    const std::string path = dir.file("stopped.rar");
    ASSERT_TRUE(writeFile(path, built.archive));
    ASSERT_TRUE(rartest::age(path));

    Extracted whole = extract(path, "m2");
    ASSERT_EQ(whole.result, 1);
    ASSERT_TRUE(whole.bytes == built.contents[2]);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(extract(path, "m1").result, 0) << "round " << round;
        Extracted after = extract(path, "m2");
        ASSERT_EQ(after.result, 1) << "round " << round;
        EXPECT_TRUE(after.bytes == built.contents[2]) << "round " << round;
    }
}

}  // namespace

