#include "codec/crc.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint16_t kPoly = 0x1021;

using Slice = std::array<uint16_t, 256>;

// slices[k][b]: the register after feeding byte b followed by k zero bytes into a register of 0. Eight
// bytes then fold in with eight lookups: each byte's share is independent of the others.
constexpr std::array<Slice, 8> make_slices() {
    std::array<Slice, 8> s{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = b << 8;
        for (int step = 0; step < 8; ++step) r = (r & 0x8000) ? ((r << 1) ^ kPoly) : (r << 1);
        s[0][b] = static_cast<uint16_t>(r);
    }
    for (int k = 1; k < 8; ++k)
        for (unsigned b = 0; b < 256; ++b) {
            uint16_t prev = s[k - 1][b];
            s[k][b] = static_cast<uint16_t>((prev << 8) ^ s[0][prev >> 8]);
        }
    return s;
}

constexpr std::array<Slice, 8> kSlices = make_slices();

} // namespace

namespace {

uint16_t crc16_tables(uint16_t crc, const uint8_t* p, size_t size) {
    unsigned r = crc;
    while (size >= 8) {
        r = kSlices[7][p[0] ^ (r >> 8)] ^ kSlices[6][p[1] ^ (r & 0xFF)] ^ kSlices[5][p[2]] ^
            kSlices[4][p[3]] ^ kSlices[3][p[4]] ^ kSlices[2][p[5]] ^ kSlices[1][p[6]] ^ kSlices[0][p[7]];
        p += 8;
        size -= 8;
    }
    while (size--) r = ((r << 8) & 0xFFFF) ^ kSlices[0][(r >> 8) ^ *p++];
    return static_cast<uint16_t>(r);
}

#if defined(__x86_64__)
// x^n modulo the polynomial (x^16 + x^12 + x^5 + 1), as a polynomial of degree below 16.
constexpr uint64_t x_power_mod(unsigned n) {
    uint32_t r = 1; // x^0
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000) r ^= 0x11021;
    }
    return r;
}

constexpr uint64_t kFold128 = x_power_mod(128), kFold192 = x_power_mod(192);
constexpr uint64_t kFold512 = x_power_mod(512), kFold576 = x_power_mod(576);

// A 128-bit piece H x^64 + L moved n bits on, given (x^(n+64) mod P, x^n mod P): H (x^(n+64) mod P) +
// L (x^n mod P), congruent and no longer than 80 bits.
__attribute__((target("pclmul,ssse3"))) inline __m128i fold(__m128i a, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(a, constants, 0x11), _mm_clmulepi64_si128(a, constants, 0x00));
}

// 16 bytes with the first the most significant.
__attribute__((target("pclmul,ssse3"))) inline __m128i load16(const uint8_t* at, __m128i reverse) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverse);
}

// Carry-less multiplication folds the data 16 bytes at a time, taken as one polynomial with the first
// bit the highest; four pieces go side by side while 64 bytes remain, so that the multiplications
// overlap. What is left, 16 bytes and the tail, goes through the byte tables from 0, which gives the
// CRC.
__attribute__((target("pclmul,ssse3"))) uint16_t crc16_folded(uint16_t crc, const uint8_t* p, size_t size) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold192), static_cast<long long>(kFold128));
    const __m128i by512 = _mm_set_epi64x(static_cast<long long>(kFold576), static_cast<long long>(kFold512));
    // The register's start value is the same as its XOR into the first two bytes.
    __m128i a =
        _mm_xor_si128(load16(p, reverse), _mm_set_epi64x(static_cast<long long>(uint64_t{crc} << 48), 0));
    if (size >= 128) {
        __m128i b = load16(p + 16, reverse), c = load16(p + 32, reverse), d = load16(p + 48, reverse);
        p += 64;
        size -= 64;
        while (size >= 64) {
            a = _mm_xor_si128(fold(a, by512), load16(p, reverse));
            b = _mm_xor_si128(fold(b, by512), load16(p + 16, reverse));
            c = _mm_xor_si128(fold(c, by512), load16(p + 32, reverse));
            d = _mm_xor_si128(fold(d, by512), load16(p + 48, reverse));
            p += 64;
            size -= 64;
        }
        a = _mm_xor_si128(fold(a, by128), b);
        a = _mm_xor_si128(fold(a, by128), c);
        a = _mm_xor_si128(fold(a, by128), d);
    } else {
        p += 16;
        size -= 16;
    }
    while (size >= 16) {
        a = _mm_xor_si128(fold(a, by128), load16(p, reverse));
        p += 16;
        size -= 16;
    }
    alignas(16) uint8_t rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), _mm_shuffle_epi8(a, reverse));
    return crc16_tables(crc16_tables(0, rest, 16), p, size);
}

bool have_clmul() {
    static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return yes;
}
#endif

} // namespace

uint16_t crc16_update(uint16_t crc, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
#if defined(__x86_64__)
    if (size >= 64 && have_clmul()) return crc16_folded(crc, p, size);
#endif
    return crc16_tables(crc, p, size);
}
