// RAR archive writer and RAR 2.0 encoder for the test fixtures. Two passes: the
// first turns every token into symbols and extra bits while modelling the
// unpacker's state (and so the bytes each member yields); the second builds the
// Huffman code lengths of every table set from its symbol counts and writes the
// bits.
#include "tools/writers/RarWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>

namespace rarwriter {

namespace {

// Any inconsistency between the requested tokens and the modelled unpacker stops the process, so
// no malformed archive is ever returned by mistake.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "RarWriter: %s\n", why.c_str());
    std::abort();
}

// The method's constant tables.
const unsigned char kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                       2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
// Slot k covers kLengthBase[k] up to kLengthBase[k] + 2^kLengthBits[k] - 1: value 9 lies in slot 8
// (base 8, one extra bit) with extra bits 1.
const unsigned kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                  24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
// Short matches code distance - 1 the same way: distance 10 gives 9, slot 2 (base 8, three bits),
// extra 1.
const unsigned char kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
const unsigned kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};

// Distance slots for distance - 1: four slots without extra bits, two slots of each width from 1
// to 15 bits, then 16-bit slots; base[34] is 0x20000 and the fourteen 16-bit slots end the range
// at 0xFFFFF.
struct DistanceTables {
    unsigned char bits[48];
    uint32_t base[48];
    DistanceTables() {
        int i = 0;
        for (int k = 0; k < 4; ++k) bits[i++] = 0;
        for (int b = 1; b <= 15; ++b) {
            bits[i++] = static_cast<unsigned char>(b);
            bits[i++] = static_cast<unsigned char>(b);
        }
        while (i < 48) bits[i++] = 16;
        uint32_t v = 0;
        for (int k = 0; k < 48; ++k) {
            base[k] = v;
            v += 1u << bits[k];
        }
    }
};
const DistanceTables kDist;

// Audio tables are numbered from kAudio0 by channel, so four channels use tables 3 to 6; an LZ
// table set is 298 + 48 + 28 = 374 lengths.
enum TableId { kLit = 0, kDistT = 1, kRep = 2, kAudio0 = 3 };  // kAudio0 + channel
const int kTableSizes[7] = {298, 48, 28, 257, 257, 257, 257};

// One recorded step of pass 1, replayed unchanged in pass 2 once the codes exist.
struct Item {
    enum Kind { Symbol, Bits, Tables } kind;
    int table;       // Symbol
    uint32_t value;  // Symbol: symbol; Bits: value; Tables: epoch index
    int bits;        // Bits: count
};

// One table set: its mode, whether its lengths are sent as changes from the previous set, and the
// symbol counts its codes are built from.
struct Epoch {
    int channels = 0;  // 0: LZ
    bool keep = false;
    std::vector<uint32_t> freq[7];
    Epoch() {
        for (int t = 0; t < 7; ++t) freq[t].assign(static_cast<size_t>(kTableSizes[t]), 0);
    }
    int size() const { return channels == 0 ? 374 : 257 * channels; }
};

// Per-channel filter state: five weights, the last four deltas, error sums for eleven candidate
// weight changes, and a byte count that times the adaptation.
struct AudioState {
    int k[5] = {};
    int d[4] = {};
    int lastDelta = 0;
    uint32_t err[11] = {};
    uint32_t count = 0;
    int lastByte = 0;
};

// Reads the low byte as two's complement: 200 becomes -56, 127 stays 127.
int toSigned8(int v) {
    v &= 0xFF;
    return v >= 128 ? v - 256 : v;
}

// What the unpacker holds, modelled from the format's rules.
struct Model {
    // Ring of the last four distances; recentIndex counts every copy, so slot a (0 newest) is
    // recent[(recentIndex - (a + 1)) & 3].
    uint32_t recent[4] = {};
    uint32_t recentIndex = 0;
    uint32_t lastDistance = 0;
    uint32_t lastLength = 0;
    // channelCount and currentChannel outlive a return to LZ mode, so a later audio set with the
    // same width resumes the channel rotation.
    int channels = 0;  // 0: LZ mode
    int channelCount = 1;
    int currentChannel = 0;
    int channelDelta = 0;
    AudioState audio[4];
    // Every byte produced since the last reset, used both as the copy source and as the LZ window
    // for compress().
    Bytes history;  // every byte of this solid run

    void reset() { *this = Model(); }

    // Updates the distance ring and last match exactly as every copy kind does, then appends the
    // copied bytes.
    void copy(uint32_t length, uint32_t distance) {
        recent[recentIndex & 3] = distance;
        ++recentIndex;
        lastDistance = distance;
        lastLength = length;
        // The window starts zero-filled (as the new bytes are); distance 0
        // leaves the byte that position already held, one window size back.
        // A copy longer than its distance repeats itself: it goes in pieces
        // of at most the distance, each from bytes already there.
        const size_t back = distance == 0 ? 0x100000 : distance;
        // Trace: history of 5 bytes, length 4, distance 1: end is 9 and each pass copies one byte
        // from p - 1, repeating the last byte four times.
        const size_t end = history.size() + length;
        size_t p = history.size();
        history.resize(end);
        // Positions that would read before the start stay zero from the resize: history of 2
        // bytes, distance 5 keeps bytes 2 to 4 zero and copies from index 0 onward.
        if (p < back) p = std::min(end, back);
        while (p < end) {
            const size_t n = std::min(back, end - p);
            std::memcpy(&history[p], &history[p - back], n);
            p += n;
        }
    }

    // Prediction of the channel's next byte, from the method's filter.
    int predict(const AudioState& v, int d1, int d2, int d3, int d4) const {
        // The last byte scaled by 8 plus each delta times its weight, with the previous channel's
        // delta as the fifth input, brought back to a byte by dropping the 3 fraction bits.
        int p = 8 * v.lastByte + v.k[0] * d1 + v.k[1] * d2 + v.k[2] * d3 + v.k[3] * d4 + v.k[4] * channelDelta;
        return (p >> 3) & 0xFF;
    }

    // Returns the delta symbol that makes the channel yield `wanted`, and
    // advances the channel's filter as the unpacker will.
    unsigned audioByte(unsigned char wanted) {
        AudioState& v = audio[currentChannel];
        v.count++;
        // Shifts the delta history before predicting: the newest delta, its change from the one
        // before, and the two older ones become the four filter inputs.
        int d1 = v.lastDelta;
        int d2 = v.lastDelta - v.d[0];
        int d3 = v.d[1];
        int d4 = v.d[2];
        v.d[3] = d4;
        v.d[2] = d3;
        v.d[1] = d2;
        v.d[0] = d1;
        int p = predict(v, d1, d2, d3, d4);
        unsigned delta = static_cast<unsigned>(p - wanted) & 0xFF;
        int c = p - static_cast<int>(delta);
        // The signed error scaled by 8, tried against each input added or subtracted, to see which
        // weight change would have lowered it.
        int e = toSigned8(static_cast<int>(delta)) * 8;
        const int cand[11] = {e, e - d1, e + d1, e - d2, e + d2, e - d3, e + d3, e - d4, e + d4,
                              e - channelDelta, e + channelDelta};
        for (int i = 0; i < 11; ++i) v.err[i] += static_cast<uint32_t>(std::abs(cand[i]));
        // The byte's difference from the channel's previous byte becomes both this channel's next
        // input and, through channelDelta, the fifth input of the next channel.
        channelDelta = v.lastDelta = toSigned8(c - v.lastByte);
        v.lastByte = c;
        // Every 32 bytes the candidate with the smallest summed error moves its weight by one (odd
        // indices down, even up), within -17 to 16, and all sums restart.
        if (v.count % 32 == 0) {
            int best = 0;
            for (int i = 1; i < 11; ++i) {
                if (v.err[i] < v.err[best]) best = i;
            }
            std::fill(v.err, v.err + 11, 0u);
            if (best > 0) {
                int& w = v.k[(best - 1) / 2];
                if (best % 2 == 1) {
                    if (w >= -16) --w;
                } else if (w < 16) {
                    ++w;
                }
            }
        }
        if ((c & 0xFF) != wanted) fail("audio model out of step");
        history.push_back(wanted);
        // Channels take turns byte by byte, so interleaved input maps to one channel per byte.
        currentChannel = (currentChannel + 1) % channelCount;
        return delta;
    }
};

// Picks the highest slot whose base fits: value 200 is slot 26 (base 192, five bits) with extra 8;
// values above 255 stop the program.
int lengthSlot(uint32_t value) {
    for (int k = 27; k >= 0; --k) {
        if (value >= kLengthBase[k]) {
            if (value - kLengthBase[k] >= (1u << kLengthBits[k])) fail("length out of range");
            return k;
        }
    }
    fail("length out of range");
}

// Call model() for each compressed member in archive order, then buildCodes() once, then emit()
// for each in the same order; the model state, table sets and recorded items are shared across
// those calls.
class Encoder {
public:

    // Pass 1 for one compressed member; returns the bytes it yields.
    Bytes model(const Member& m, bool continues) {
        size_t begin = 0;
        if (!continues) {
            state.reset();
            Epoch e;
            std::vector<Token> tokens = tokensFor(m);
            if (!tokens.empty() && tokens[0].kind == Token::NewTables) {
                e.channels = static_cast<int>(tokens[0].a);
                e.keep = tokens[0].keep;
                begin = 1;
            }
            memberItems.emplace_back();
            startEpoch(e, false);
            return run(tokens, begin);
        }
        memberItems.emplace_back();
        return run(tokensFor(m), 0);
    }

    // Pass 2: the packed bytes of member i (in the order modelled).
    Bytes emit(size_t i, bool continues) {
        if (!continues) std::memset(previousLengths, 0, sizeof(previousLengths));
        bits.clear();
        bitCount = 0;
        // Items carry their epoch implicitly: walk them with the current epoch.
        int epoch = currentEmitEpoch;
        for (const Item& it : memberItems[i]) {
            if (it.kind == Item::Tables) {
                epoch = static_cast<int>(it.value);
                writeTables(epoch);
            } else if (it.kind == Item::Bits) {
                put(it.value, it.bits);
            } else {
                const Code& c = codes[static_cast<size_t>(epoch)][static_cast<size_t>(it.table)];
                uint32_t s = it.value;
                if (c.length[s] == 0) fail("symbol without a code in its table");
                put(c.code[s], c.length[s]);
            }
        }
        currentEmitEpoch = epoch;
        // Two bytes of slack after the last symbol: readers may look a little
        // ahead. Fewer than five, so no table read is taken from them.
        Bytes out = bits;
        out.push_back(0);
        out.push_back(0);
        return out;
    }

    // One count is added to each table's switch symbol so a switch always has a code, even in a
    // set that never used one; only the tables of the set's mode are built, the rest stay empty.
    void buildCodes() {
        codes.resize(epochs.size());
        for (size_t e = 0; e < epochs.size(); ++e) {
            Epoch& ep = epochs[e];
            codes[e].resize(7);
            if (ep.channels == 0) {
                ep.freq[kLit][269] += 1;  // the table switch stays codable
                for (int t = kLit; t <= kRep; ++t) codes[e][static_cast<size_t>(t)] = makeCode(ep.freq[t]);
            } else {
                for (int c = 0; c < ep.channels; ++c) {
                    ep.freq[kAudio0 + c][256] += 1;
                    codes[e][static_cast<size_t>(kAudio0 + c)] = makeCode(ep.freq[kAudio0 + c]);
                }
            }
        }
    }

private:
    struct Code {
        std::vector<unsigned char> length;
        std::vector<uint32_t> code;
    };

    // Plain Huffman with ties broken by index so the lengths are repeatable; a table with no used
    // symbol gets all zero lengths.
    static std::vector<unsigned char> huffmanLengths(std::vector<uint32_t> freq, int maxLength) {
        size_t n = freq.size();
        std::vector<unsigned char> len(n, 0);
        size_t used = 0;
        for (uint32_t f : freq) used += f != 0;
        if (used == 0) return len;
        if (used == 1) {
            // One symbol alone makes an incomplete code; give it a partner.
            for (size_t s = 0; s < n; ++s) {
                if (freq[s] == 0) {
                    freq[s] = 1;
                    break;
                }
            }
        }
        // If the deepest leaf exceeds maxLength, every nonzero count is halved rounding up (so it
        // never drops to zero) and the tree is rebuilt, flattening it until it fits.
        for (;;) {
            struct Node {
                uint64_t weight;
                int index;
            };
            auto cmp = [](const Node& a, const Node& b) {
                return a.weight != b.weight ? a.weight > b.weight : a.index > b.index;
            };
            std::priority_queue<Node, std::vector<Node>, decltype(cmp)> heap(cmp);
            // Leaves are 0..n-1 and merged nodes are numbered from n, so 2n slots hold every
            // parent link; a leaf's length is its number of links to the root.
            std::vector<int> parent(2 * n, -1);
            int next = static_cast<int>(n);
            for (size_t s = 0; s < n; ++s) {
                if (freq[s] != 0) heap.push({freq[s], static_cast<int>(s)});
            }
            while (heap.size() > 1) {
                Node a = heap.top();
                heap.pop();
                Node b = heap.top();
                heap.pop();
                parent[static_cast<size_t>(a.index)] = next;
                parent[static_cast<size_t>(b.index)] = next;
                heap.push({a.weight + b.weight, next});
                ++next;
            }
            int longest = 0;
            for (size_t s = 0; s < n; ++s) {
                if (freq[s] == 0) continue;
                int depth = 0;
                for (int p = parent[s]; p != -1; p = parent[static_cast<size_t>(p)]) ++depth;
                len[s] = static_cast<unsigned char>(depth);
                longest = std::max(longest, depth);
            }
            if (longest <= maxLength) return len;
            for (uint32_t& f : freq) {
                if (f != 0) f = (f + 1) / 2;
            }
        }
    }

    // Canonical code: within each length, codes rise in symbol order. Lengths {1, 2, 2} give
    // count[1] = 1, count[2] = 2, first[2] = (0 + 1) << 1 = 2, so the codes are 0, 10 and 11.
    static Code codeFromLengths(const std::vector<unsigned char>& len) {
        Code c;
        c.length = len;
        c.code.assign(len.size(), 0);
        uint32_t count[16] = {};
        for (unsigned char l : len) count[l]++;
        count[0] = 0;
        uint32_t first[16] = {};
        uint32_t code = 0;
        for (int l = 1; l < 16; ++l) {
            code = (code + count[l - 1]) << 1;
            first[l] = code;
        }
        for (size_t s = 0; s < len.size(); ++s) {
            if (len[s] != 0) c.code[s] = first[len[s]]++;
        }
        return c;
    }

    static Code makeCode(const std::vector<uint32_t>& freq) { return codeFromLengths(huffmanLengths(freq, 15)); }

    // Writes the top bit first, starting a new zero byte whenever the count reaches a byte
    // boundary.
    void put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bitCount % 8 == 0) bits.push_back(0);
            if ((value >> i) & 1) bits.back() |= static_cast<unsigned char>(0x80 >> (bitCount % 8));
            ++bitCount;
        }
    }

    // The lengths of an epoch in the order the unpacker reads them.
    std::vector<unsigned char> epochLengths(int e) const {
        const Epoch& ep = epochs[static_cast<size_t>(e)];
        std::vector<unsigned char> all;
        if (ep.channels == 0) {
            for (int t = kLit; t <= kRep; ++t) {
                const auto& l = codes[static_cast<size_t>(e)][static_cast<size_t>(t)].length;
                all.insert(all.end(), l.begin(), l.end());
            }
        } else {
            for (int c = 0; c < ep.channels; ++c) {
                const auto& l = codes[static_cast<size_t>(e)][static_cast<size_t>(kAudio0 + c)].length;
                all.insert(all.end(), l.begin(), l.end());
            }
        }
        return all;
    }

    // Sends a table set: two header bits (2 for audio, 1 for keep), the channel count less one for
    // audio, 19 four-bit lengths of the code-length code, then the coded length sequence.
    void writeTables(int e) {
        const Epoch& ep = epochs[static_cast<size_t>(e)];
        std::vector<unsigned char> target = epochLengths(e);
        int size = ep.size();
        if (static_cast<int>(target.size()) != size) fail("table size");
        if (!ep.keep) std::memset(previousLengths, 0, sizeof(previousLengths));
        // Code-length symbols with their extra bits.
        struct Cl {
            unsigned symbol;
            int extraBits;
            unsigned extra;
        };
        std::vector<Cl> seq;
        for (int i = 0; i < size;) {
            int run = 1;
            while (i + run < size && target[static_cast<size_t>(i + run)] == target[static_cast<size_t>(i)]) ++run;
            unsigned char v = target[static_cast<size_t>(i)];
            // Zero runs of 11 to 138 use symbol 18 with seven extra bits, and of 3 to 10 symbol 17
            // with three.
            if (v == 0 && run >= 11) {
                int r = std::min(run, 138);
                seq.push_back({18, 7, static_cast<unsigned>(r - 11)});
                i += r;
            } else if (v == 0 && run >= 3) {
                int r = std::min(run, 10);
                seq.push_back({17, 3, static_cast<unsigned>(r - 3)});
                i += r;
            } else if (i > 0 && v == target[static_cast<size_t>(i - 1)] && run >= 3) {
                int r = std::min(run, 6);
                seq.push_back({16, 2, static_cast<unsigned>(r - 3)});
                i += r;
            } else {
                // A single length is sent as its change from the previous set's length, modulo 16:
                // previous 7, new 3 gives 12; without keep the previous lengths are all zero.
                seq.push_back({static_cast<unsigned>((v - previousLengths[i]) & 15), 0, 0});
                ++i;
            }
        }
        std::vector<uint32_t> freq(19, 0);
        for (const Cl& c : seq) freq[c.symbol]++;
        Code clCode = makeCode(freq);

        uint32_t header = (ep.channels != 0 ? 2u : 0u) | (ep.keep ? 1u : 0u);
        put(header, 2);
        if (ep.channels != 0) put(static_cast<uint32_t>(ep.channels - 1), 2);
        for (int s = 0; s < 19; ++s) put(clCode.length[static_cast<size_t>(s)], 4);
        for (const Cl& c : seq) {
            put(clCode.code[c.symbol], clCode.length[c.symbol]);
            if (c.extraBits != 0) put(c.extra, c.extraBits);
        }
        // Kept so the next set, if marked keep, is sent as changes from these lengths.
        std::memcpy(previousLengths, target.data(), static_cast<size_t>(size));
    }

    // Given tokens win over compressing the member's data, which lets tests spell out exact token
    // streams.
    std::vector<Token> tokensFor(const Member& m) {
        if (!m.tokens.empty()) return m.tokens;
        return compress(m.data);
    }

    // The switch symbol is counted in the old set before the new one is pushed, since addSymbol
    // counts in the last set; the Tables item then points at the new set.
    void startEpoch(const Epoch& e, bool withSwitch) {
        if (withSwitch) addSwitch();
        epochs.push_back(e);
        memberItems.back().push_back({Item::Tables, 0, static_cast<uint32_t>(epochs.size() - 1), 0});
        state.channels = e.channels;
        if (e.channels != 0) {
            state.channelCount = e.channels;
            if (state.currentChannel >= state.channelCount) state.currentChannel = 0;
        }
    }

    // Counts the symbol in the current set and records it, so the code built later covers exactly
    // what pass 2 writes.
    void addSymbol(int table, uint32_t symbol) {
        if (epochs.empty()) fail("symbol before any table");
        epochs.back().freq[table][symbol]++;
        memberItems.back().push_back({Item::Symbol, table, symbol, 0});
    }
    // Zero-width extra fields leave no item.
    void addBits(uint32_t value, int n) {
        if (n > 0) memberItems.back().push_back({Item::Bits, 0, value, n});
    }
    // In audio mode the switch sits in the table of the channel whose byte would come next.
    void addSwitch() {
        if (state.channels == 0) {
            addSymbol(kLit, 269);
        } else {
            addSymbol(kAudio0 + state.currentChannel, 256);
        }
    }

    void addLength(uint32_t value) {
        int k = lengthSlot(value);
        addBits(value - kLengthBase[k], kLengthBits[k]);
    }

    // Returns only the bytes these tokens add to the run's history.
    Bytes run(const std::vector<Token>& tokens, size_t begin) {
        size_t start = state.history.size();
        for (size_t i = begin; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind == Token::NewTables) {
                Epoch e;
                e.channels = static_cast<int>(t.a);
                e.keep = t.keep;
                startEpoch(e, true);
                continue;
            }
            if (t.kind == Token::Audio) {
                if (state.channels == 0) fail("audio byte in LZ mode");
                unsigned delta = state.audioByte(static_cast<unsigned char>(t.a));
                // audioByte already advanced the channel, so the symbol goes to the table of the
                // channel one step back, the one that took the byte.
                addSymbol(kAudio0 + ((state.currentChannel + state.channelCount - 1) % state.channelCount), delta);
                continue;
            }
            if (state.channels != 0) fail("LZ token in audio mode");
            switch (t.kind) {
            case Token::Literal:
                addSymbol(kLit, t.a);
                state.history.push_back(static_cast<unsigned char>(t.a));
                break;
            case Token::Match: {
                uint32_t length = t.a;
                uint32_t distance = t.b;
                if (distance < 1 || distance > 0x100000) fail("distance out of range");
                // Far distances imply longer matches: length 10 at distance 0x50000 has bonus 2,
                // value 5, slot 5 with no extra bits, symbol 275.
                uint32_t bonus = (distance >= 0x2000) + (distance >= 0x40000);
                if (length < 3 + bonus) fail("match too short for its distance");
                uint32_t value = length - 3 - bonus;
                int k = lengthSlot(value);
                addSymbol(kLit, 270 + static_cast<uint32_t>(k));
                addBits(value - kLengthBase[k], kLengthBits[k]);
                int d = 47;
                while (kDist.base[d] > distance - 1) --d;
                addSymbol(kDistT, static_cast<uint32_t>(d));
                addBits(distance - 1 - kDist.base[d], kDist.bits[d]);
                state.copy(length, distance);
                break;
            }
            // Symbol 256 repeats the last length and distance; the copy also pushes that distance
            // into the ring again.
            case Token::RepeatLast:
                addSymbol(kLit, 256);
                state.copy(state.lastLength, state.lastDistance);
                break;
            // Symbols 257 to 260 reuse a ring distance with a length from the repeat table;
            // distances from 0x101 add one more to the bonus, so distance 0x200 with length 5
            // sends value 2.
            case Token::Recent: {
                if (t.a > 3) fail("recent slot");
                uint32_t distance = state.recent[(state.recentIndex - (t.a + 1)) & 3];
                uint32_t bonus = (distance >= 0x2000) + (distance >= 0x40000) + (distance >= 0x101);
                if (t.b < 2 + bonus) fail("repeat too short for its distance");
                addSymbol(kLit, 257 + t.a);
                uint32_t value = t.b - 2 - bonus;
                int k = lengthSlot(value);
                addSymbol(kRep, static_cast<uint32_t>(k));
                addBits(value - kLengthBase[k], kLengthBits[k]);
                state.copy(t.b, distance);
                break;
            }
            // Symbols 261 to 268 copy two bytes from a distance of 1 to 256.
            case Token::Short: {
                if (t.a < 1 || t.a > 256) fail("short distance");
                int k = 7;
                while (kShortBase[k] > t.a - 1) --k;
                addSymbol(kLit, 261 + static_cast<uint32_t>(k));
                addBits(t.a - 1 - kShortBase[k], kShortBits[k]);
                state.copy(2, t.a);
                break;
            }
            default:
                break;
            }
        }
        return Bytes(state.history.begin() + static_cast<std::ptrdiff_t>(start), state.history.end());
    }

    // Greedy LZ over the run's history and the new bytes, with hash chains.
    std::vector<Token> compress(const Bytes& data) {
        std::vector<Token> out;
        const Bytes& hist = state.history;
        Bytes buf(hist.size() > 0x100000 ? hist.end() - 0x100000 : hist.begin(), hist.end());
        size_t base = buf.size();
        buf.insert(buf.end(), data.begin(), data.end());
        const size_t kHash = 1 << 16;
        std::vector<int64_t> head(kHash, -1);
        std::vector<int64_t> prev(buf.size(), -1);
        auto hashAt = [&](size_t p) {
            // Hashes three bytes into 16 bits; only called where three bytes remain.
            return ((buf[p] << 10) ^ (buf[p + 1] << 5) ^ buf[p + 2]) & (kHash - 1);
        };
        auto insert = [&](size_t p) {
            if (p + 2 < buf.size()) {
                size_t h = hashAt(p);
                prev[p] = head[h];
                head[h] = static_cast<int64_t>(p);
            }
        };
        for (size_t p = 0; p < base; ++p) insert(p);
        uint32_t recent[4];
        // Local copies of the ring and last match mirror what the model will hold once these
        // tokens run, without changing the model now.
        std::memcpy(recent, state.recent, sizeof(recent));
        uint32_t recentIndex = state.recentIndex;
        uint32_t lastLen = state.lastLength;
        uint32_t lastDist = state.lastDistance;
        size_t tokensInBlock = 0;
        auto remember = [&](uint32_t len, uint32_t dist) {
            recent[recentIndex & 3] = dist;
            ++recentIndex;
            lastLen = len;
            lastDist = dist;
        };
        auto matchLength = [&](size_t p, size_t q, size_t limit) {
            size_t n = 0;
            while (n < limit && buf[q + n] == buf[p + n]) ++n;
            return n;
        };
        for (size_t p = base; p < buf.size();) {
            // After 32768 tokens a fresh LZ table set is started, so no single set's symbol counts
            // grow without limit.
            if (tokensInBlock >= 32768) {
                out.push_back(lzTables(false));
                tokensInBlock = 0;
            }
            ++tokensInBlock;
            size_t left = buf.size() - p;
            size_t bestLen = 0;
            uint32_t bestDist = 0;
            if (left >= 3) {
                int depth = 0;
                // Walks at most 24 positions of the chain, newest first; once one is too far, all
                // later ones are farther, so the walk stops.
                for (int64_t q = head[hashAt(p)]; q >= 0 && depth < 24; q = prev[static_cast<size_t>(q)], ++depth) {
                    uint32_t dist = static_cast<uint32_t>(p - static_cast<size_t>(q));
                    if (dist > 0xFFFFF) break;
                    uint32_t bonus = (dist >= 0x2000) + (dist >= 0x40000);
                    // Matches are capped at 258 + bonus, the longest length the 255-value range
                    // can send.
                    size_t limit = std::min<size_t>(left, 258 + bonus);
                    size_t n = matchLength(p, static_cast<size_t>(q), limit);
                    if (n >= 3 + bonus && n > bestLen) {
                        bestLen = n;
                        bestDist = dist;
                    }
                }
            }
            // A recent distance is cheaper when it matches about as long.
            int recentSlot = -1;
            size_t recentLen = 0;
            for (uint32_t s = 0; s < 4; ++s) {
                uint32_t dist = recent[(recentIndex - (s + 1)) & 3];
                // Skips empty slots and distances reaching before the window start.
                if (dist == 0 || dist > p) continue;
                uint32_t bonus = (dist >= 0x2000) + (dist >= 0x40000) + (dist >= 0x101);
                size_t limit = std::min<size_t>(left, 257 + bonus);
                size_t n = matchLength(p, p - dist, limit);
                if (n >= 2 + bonus && n > recentLen) {
                    recentLen = n;
                    recentSlot = static_cast<int>(s);
                }
            }
            size_t taken = 0;
            // Choice order: an exact repeat of the last match, then a recent distance within one
            // byte of the best match (best 10, recent 9 picks recent), then the match, then a
            // two-byte short match, then a literal.
            if (bestLen > 0 && bestDist == lastDist && bestLen == lastLen) {
                out.push_back(repeatLast());
                taken = bestLen;
                remember(lastLen, lastDist);
            } else if (recentSlot >= 0 && recentLen + 1 >= bestLen) {
                uint32_t dist = recent[(recentIndex - (static_cast<uint32_t>(recentSlot) + 1)) & 3];
                out.push_back(rarwriter::recent(static_cast<uint32_t>(recentSlot), static_cast<uint32_t>(recentLen)));
                taken = recentLen;
                remember(static_cast<uint32_t>(recentLen), dist);
            } else if (bestLen > 0) {
                out.push_back(match(static_cast<uint32_t>(bestLen), bestDist));
                taken = bestLen;
                remember(static_cast<uint32_t>(bestLen), bestDist);
            } else {
                // A two-byte match close by.
                uint32_t shortDist = 0;
                if (left >= 2) {
                    for (uint32_t d = 1; d <= 256 && d <= p; ++d) {
                        if (buf[p - d] == buf[p] && buf[p - d + 1] == buf[p + 1]) {
                            shortDist = d;
                            break;
                        }
                    }
                }
                if (shortDist != 0) {
                    out.push_back(shortMatch(shortDist));
                    taken = 2;
                    remember(2, shortDist);
                } else {
                    out.push_back(lit(buf[p]));
                    taken = 1;
                }
            }
            // Every consumed position is indexed so later chains can find it.
            for (size_t i = 0; i < taken; ++i) insert(p + i);
            p += taken;
        }
        return out;
    }

    Model state;
    std::vector<Epoch> epochs;
    std::vector<std::vector<Item>> memberItems;
    std::vector<std::vector<Code>> codes;
    // Sized for the largest table set, four channels of 257 lengths.
    unsigned char previousLengths[1028] = {};
    int currentEmitEpoch = 0;
    Bytes bits;
    uint64_t bitCount = 0;
};

void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// The header CRC is the low 16 bits of CRC-32 over everything after the CRC field, so it must be
// set after the header is complete and before any data is appended.
void setHeaderCrc(Bytes& header) {
    uint32_t c = crc32(header.data() + 2, header.size() - 2) & 0xFFFF;
    header[0] = static_cast<unsigned char>(c);
    header[1] = static_cast<unsigned char>(c >> 8);
}

}  // namespace

// The common reflected CRC-32 with all-ones start and final inversion; for "123456789" it gives
// 0xCBF43926.
uint32_t crc32(const unsigned char* data, size_t size) {
    // A byte at a time, from a table of each byte's eight bitwise steps.
    static const struct Table {
        uint32_t step[256];
        Table() {
            for (uint32_t b = 0; b < 256; ++b) {
                uint32_t crc = b;
                for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
                step[b] = crc;
            }
        }
    } table;
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = (crc >> 8) ^ table.step[(crc ^ data[i]) & 0xFF];
    return ~crc;
}

std::vector<Token> literals(const std::string& text) {
    std::vector<Token> t;
    for (unsigned char c : text) t.push_back(lit(c));
    return t;
}

std::vector<Token> audioBytes(const Bytes& data) {
    std::vector<Token> t;
    for (unsigned char c : data) t.push_back(audio(c));
    return t;
}

// Returns the marker followed by a main header of 13 bytes (CRC, type, flags, size, six zero
// bytes), padded with zeros to the requested size; flag 0x0008 marks the archive solid.
Bytes archiveStart(const Options& options) {
    static const unsigned char kMark[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    Bytes out;
    if (options.alternativeMark) {
        const char* m = "Thyrmo!";
        out.assign(m, m + 7);
    } else {
        out.assign(kMark, kMark + 7);
    }
    Bytes main;
    put16(main, 0);
    main.push_back(0x73);
    put16(main, options.solid ? 0x0008 : 0);
    put16(main, options.mainHeaderSize);
    put16(main, 0);
    put32(main, 0);
    while (main.size() < options.mainHeaderSize) main.push_back(0);
    setHeaderCrc(main);
    out.insert(out.end(), main.begin(), main.end());
    return out;
}

// A block of any type: non-empty data sets flag 0x8000 and adds a four-byte data size, so 3 extra
// bytes and 10 data bytes give a header size of 14.
Bytes rawBlock(unsigned char type, uint16_t flags, const Bytes& extra, const Bytes& data) {
    Bytes b;
    put16(b, 0);
    b.push_back(type);
    uint16_t f = flags | (data.empty() ? 0 : 0x8000);
    bool sized = (f & 0x8000) != 0;
    put16(b, f);
    put16(b, static_cast<uint32_t>(7 + (sized ? 4 : 0) + extra.size()));
    if (sized) put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), extra.begin(), extra.end());
    setHeaderCrc(b);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Pass 1 models every compressed member first, because each table set's codes depend on all the
// symbols counted in it; pass 2 then writes headers and packed bits in the same order.
Built writeArchive(const std::vector<Member>& members, const Options& options) {
    Built built;
    Encoder encoder;
    // Pass 1: model every compressed member in archive order.
    std::vector<bool> continues(members.size(), false);
    std::vector<size_t> modelIndex(members.size(), 0);
    bool anyCompressed = false;
    size_t modelled = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        if (!m.compressed) {
            built.contents.push_back(m.data);
            continue;
        }
        // solidFlag below zero asks for the default; a member continues only in a solid archive
        // after an earlier compressed member.
        bool flag = m.solidFlag < 0 ? (options.solid && anyCompressed) : m.solidFlag != 0;
        continues[i] = options.solid && flag && anyCompressed;
        built.contents.push_back(encoder.model(m, continues[i]));
        modelIndex[i] = modelled++;
        anyCompressed = true;
    }
    encoder.buildCodes();

    built.archive = archiveStart(options);
    anyCompressed = false;
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        Bytes packed = m.compressed ? encoder.emit(modelIndex[i], continues[i]) : m.data;
        const Bytes& content = built.contents[i];
        // The header's solid bit follows solidFlag, or by default the solid option for every
        // member but the first, independently of how pass 1 modelled it.
        bool flag = m.solidFlag < 0 ? (options.solid && i > 0) : m.solidFlag != 0;
        uint16_t flags = 0x8000 | 0x0080;  // data follows; 1 MiB dictionary
        if (flag) flags |= 0x0010;
        if (m.encrypted) flags |= 0x0004;
        Bytes h;
        put16(h, 0);
        h.push_back(0x74);
        put16(h, flags);
        // 32 bytes of fixed fields plus the name.
        put16(h, static_cast<uint32_t>(32 + m.name.size()));
        // Overrides below zero mean the computed value; any other value is written as given.
        put32(h, m.packedOverride >= 0 ? static_cast<uint32_t>(m.packedOverride) : static_cast<uint32_t>(packed.size()));
        put32(h, m.unpackedOverride >= 0 ? static_cast<uint32_t>(m.unpackedOverride)
                                         : static_cast<uint32_t>(content.size()));
        h.push_back(0);  // MS-DOS
        put32(h, m.crcOverride >= 0 ? static_cast<uint32_t>(m.crcOverride) : crc32(content.data(), content.size()));
        put32(h, 0x5A8E3100);  // a DOS date and time
        h.push_back(m.unpackVersion);
        // An explicit method wins; otherwise 0x33 for compressed and 0x30 for stored members.
        h.push_back(m.method != 0 ? m.method : (m.compressed ? 0x33 : 0x30));
        put16(h, m.nameSizeOverride >= 0 ? static_cast<uint32_t>(m.nameSizeOverride)
                                         : static_cast<uint32_t>(m.name.size()));
        put32(h, 0x20);  // archive attribute
        h.insert(h.end(), m.name.begin(), m.name.end());
        setHeaderCrc(h);
        built.headerStart.push_back(built.archive.size());
        built.archive.insert(built.archive.end(), h.begin(), h.end());
        built.dataStart.push_back(built.archive.size());
        built.archive.insert(built.archive.end(), packed.begin(), packed.end());
        anyCompressed = anyCompressed || m.compressed;
    }
    return built;
}

// Empty input still creates an empty file; success needs both the write and the close to succeed.
bool writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// True only when the shell command exits with status 0.
bool unarAvailable() { return std::system("unar -v >/dev/null 2>&1") == 0; }

bool unarExtract(const std::string& archivePath, int index, Bytes& out) {
    out.clear();
    // The path is single-quoted for the shell, each quote becoming '\'', so a'b becomes 'a'\''b'.
    std::string quoted = "'";
    for (char c : archivePath) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += "'";
    std::string cmd = "unar -q -o - -i " + quoted + " " + std::to_string(index) + " 2>/dev/null";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0) out.insert(out.end(), buf, buf + n);
    // Output read so far stays in out even when the command fails.
    return pclose(p) == 0;
}

// Repeatable pseudo-text from a linear congruential generator: about one step in sixteen adds a
// noise byte, the rest add one of the sixteen words, and the result is cut to size.
Bytes textLikeData(size_t size, uint32_t seed) {
    static const char* words[] = {"scene ", "camera ", "light ", "mesh ", "track ", "key ", "0.125 ", "-3.5 ",
                                  "{\n", "}\n", "material ", "texture ", "vertex ", "1024 ", "node ", "\t"};
    Bytes out;
    uint32_t s = seed;
    while (out.size() < size) {
        s = s * 1103515245u + 12345u;
        uint32_t r = s >> 16;
        if ((r & 15) == 15) {
            out.push_back(static_cast<unsigned char>(r >> 4));  // noise keeps some literals
        } else {
            const char* w = words[(r >> 4) & 15];
            out.insert(out.end(), w, w + std::strlen(w));
        }
    }
    out.resize(size);
    return out;
}

// Interleaved channels, each a sine whose rate rises with its index, plus a faster sine and noise
// of -3 to 3; the sum stays within 113 of 128, so every value fits a byte.
Bytes audioLikeData(size_t size, int channels, uint32_t seed) {
    Bytes out(size);
    uint32_t s = seed;
    for (size_t i = 0; i < size; ++i) {
        size_t frame = i / static_cast<size_t>(channels);
        int c = static_cast<int>(i % static_cast<size_t>(channels));
        s = s * 1103515245u + 12345u;
        double v = 90.0 * std::sin(static_cast<double>(frame) * (0.01 + 0.007 * c)) +
                   20.0 * std::sin(static_cast<double>(frame) * 0.13) + static_cast<double>((s >> 16) % 7) - 3.0;
        out[i] = static_cast<unsigned char>(static_cast<int>(std::lround(v)) + 128);
    }
    return out;
}

}  // namespace rarwriter
