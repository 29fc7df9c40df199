// Writes streams bit by bit, most significant bit first, for streams made to order in the tests.
#pragma once

#include <cstdint>
#include <vector>

struct BitPacker {
    std::vector<uint8_t> bytes;
    uint64_t acc = 0;
    int count = 0;

    BitPacker& put(int n, uint32_t value) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++count == 8) {
                bytes.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                count = 0;
            }
        }
        return *this;
    }
    // Pads with zero bits to the byte, and adds spare zero bytes.
    std::vector<uint8_t> finish(int spare = 4) {
        if (count) put(8 - count, 0);
        bytes.insert(bytes.end(), static_cast<size_t>(spare), uint8_t{0});
        return bytes;
    }
};
