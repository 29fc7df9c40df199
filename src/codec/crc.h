// The one 16-bit CRC of the program: polynomial 1021h, most significant bit first, nothing reflected,
// no final XOR, and every caller starts from FFFFh. Because nothing is reflected, data followed by its
// CRC (high byte first) has a CRC of 0, which is how library headers and compressed blocks are checked.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t kCrcStart = 0xFFFF;

// Folds size bytes into crc and returns the new value. Pure; what the codec and the tools use.
uint16_t crc16_update(uint16_t crc, const void* data, size_t size);
