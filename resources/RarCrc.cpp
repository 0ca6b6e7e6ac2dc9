// The CRC-32 of the archive's members. A table method takes eight bytes a step;
// on x86-64 processors with carry-less multiplication, longer blocks are folded
// 64 bytes a step instead, with the same result.
#include "resources/RarCrc.h"

#include "resources/LittleEndian.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define RAR_CRC_FOLDING 1
#endif

namespace {

struct CrcTables {
    uint32_t t[8][256];
    CrcTables() : t() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[0][i] = c;
        }
        for (int s = 1; s < 8; ++s) {
            for (uint32_t i = 0; i < 256; ++i) {
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
            }
        }
    }
};

const CrcTables& crcTables() {
    static const CrcTables tables;
    return tables;
}

uint32_t crcBytes(uint32_t crc, const unsigned char* p, size_t size) {
    const CrcTables& c = crcTables();
    while (size >= 8) {
        uint32_t lo = crc ^ le::u32(p);
        uint32_t hi = le::u32(p + 4);
        crc = c.t[7][lo & 0xFF] ^ c.t[6][(lo >> 8) & 0xFF] ^ c.t[5][(lo >> 16) & 0xFF] ^ c.t[4][lo >> 24] ^
              c.t[3][hi & 0xFF] ^ c.t[2][(hi >> 8) & 0xFF] ^ c.t[1][(hi >> 16) & 0xFF] ^ c.t[0][hi >> 24];
        p += 8;
        size -= 8;
    }
    while (size-- > 0) {
        crc = c.t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

#if defined(RAR_CRC_FOLDING)
// Folding with carry-less multiplication. In the bit order of this CRC, a
// 128-bit block read from memory is a polynomial whose bit k is the factor of
// x^(127 - k); its low 64 bits H are the upper half. Moving the block n bits
// further on multiplies it by x^n, and H x^(n+64) + L x^n is congruent modulo
// the generator to H (x^(n+64) mod P) + L (x^n mod P), a product of at most
// 96 bits. A carry-less product of two 64-bit values in this bit order comes
// out multiplied by x, so each constant is x^(m-1) mod P, placed in the upper
// 32 bits of its half.
struct FoldConstants {
    uint64_t by128[2];  // for the next block
    uint64_t by512[2];  // four blocks on
    FoldConstants() : by128{power(191), power(127)}, by512{power(575), power(511)} {}
    // x^n mod P in this bit order, in the upper 32 bits.
    static uint64_t power(int n) {
        uint32_t r = 0x80000000u;  // x^0
        for (int i = 0; i < n; ++i) {
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        }
        return static_cast<uint64_t>(r) << 32;
    }
};

const FoldConstants& foldConstants() {
    static const FoldConstants constants;
    return constants;
}

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The CRC register is taken in by the first block (it stands for the first
// 32 bits of the message); the remainder of the last block is what the table
// method gives for its 16 bytes from a zero register.
__attribute__((target("pclmul,sse2"))) uint32_t crcFolded(uint32_t crc, const unsigned char* p, size_t size) {
    const FoldConstants& c = foldConstants();
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(c.by128[1]), static_cast<long long>(c.by128[0]));
    const __m128i k512 = _mm_set_epi64x(static_cast<long long>(c.by512[1]), static_cast<long long>(c.by512[0]));
    const __m128i* in = reinterpret_cast<const __m128i*>(p);
    __m128i x0 = _mm_xor_si128(_mm_loadu_si128(in), _mm_cvtsi32_si128(static_cast<int>(crc)));
    size_t blocks = size / 16;
    size_t i = 1;
    if (blocks >= 8) {
        __m128i x1 = _mm_loadu_si128(in + 1);
        __m128i x2 = _mm_loadu_si128(in + 2);
        __m128i x3 = _mm_loadu_si128(in + 3);
        for (i = 4; i + 4 <= blocks; i += 4) {
            x0 = fold(x0, k512, _mm_loadu_si128(in + i));
            x1 = fold(x1, k512, _mm_loadu_si128(in + i + 1));
            x2 = fold(x2, k512, _mm_loadu_si128(in + i + 2));
            x3 = fold(x3, k512, _mm_loadu_si128(in + i + 3));
        }
        x0 = fold(fold(fold(x0, k128, x1), k128, x2), k128, x3);
    }
    for (; i < blocks; ++i) {
        x0 = fold(x0, k128, _mm_loadu_si128(in + i));
    }
    unsigned char last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), x0);
    crc = crcBytes(0, last, sizeof last);
    return crcBytes(crc, p + blocks * 16, size - blocks * 16);
}

bool canFold() {
    static const bool can = (__builtin_cpu_init(), __builtin_cpu_supports("pclmul"));
    return can;
}
#endif

}  // namespace

uint32_t rarCrc32(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
#if defined(RAR_CRC_FOLDING)
    if (size >= 64 && canFold()) {
        return ~crcFolded(0xFFFFFFFFu, p, size);
    }
#endif
    return ~crcBytes(0xFFFFFFFFu, p, size);
}

