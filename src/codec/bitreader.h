// The bit reader of the -lh5- decoder: most significant bit first, with the look-ahead that the stream
// format assumes. The original reader kept a 16-bit look-ahead word and took a byte from its source
// whenever fewer than 16 bits remained ahead. Ours keeps up to 64 bits, but bytes whose taking has an
// effect (the source's next part, the end of input, the spent budget) are taken exactly when that
// 16-bit reader would have taken them; bytes already handed over by the source are free to take early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Pull callback: hands over the next stretch of stream bytes (at least one). False when nothing more
// can be had (a failing source reports why itself). The reader then feeds zero bits: the look-ahead may
// hold them at the stream's end, and only a code that really takes one of them is damage.
struct ByteSource {
    bool (*pull)(void* context, const uint8_t** data, size_t* size);
    void* context;
};

struct BitReader {
    uint64_t bits = 0; // left-aligned: the next bit of the stream is bit 63
    int avail = 0;     // valid bits in bits
    const uint8_t* next = nullptr;
    const uint8_t* end = nullptr;
    uint32_t budget = 0; // bytes it may still take from the source; zero bytes once spent
    ByteSource source{};
    bool dry = false;    // the source has nothing more
    int spare = 0;       // the zero bits at the bottom of bits that stand for bytes the source did not have
    bool failed = false; // a code took bits past the stream's end
};

// A fresh reader with its first 16 bits taken.
void bits_start(BitReader& r, ByteSource source, uint32_t budget);

// Takes bytes until at least need (at most 57) bits are ahead.
void bits_fill(BitReader& r, int need);

// Whether the codes taken so far reached into the zero bits after the stream's end; sets failed.
inline bool bits_overrun(BitReader& r) {
    if (r.avail < r.spare) r.failed = true;
    return r.failed;
}

inline uint32_t bits_peek(const BitReader& r, int n) {
    return static_cast<uint32_t>(r.bits >> (64 - n));
}

// Drops n (0 to 17) bits and keeps 16 ahead, as the original fill did.
inline void bits_consume(BitReader& r, int n) {
    if (r.avail < n) bits_fill(r, n);
    r.bits <<= n;
    r.avail -= n;
    if (r.avail < 16) bits_fill(r, 16);
}

// n from 1 to 16.
inline uint32_t bits_get(BitReader& r, int n) {
    uint32_t v = bits_peek(r, n);
    bits_consume(r, n);
    return v;
}

inline uint64_t load_be64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}
