#include "engine/crc.h"

#include <array>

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

uint16_t crc16_update(uint16_t crc, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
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
