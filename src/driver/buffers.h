// The copy buffer and the decompressor: sized to the free memory at start, closed once at the end.
#pragma once

#include <cstdint>

// The largest free DOS memory block, in bytes.
uint32_t farcoreleft();

// The copy buffer for so many free bytes: a tenth kept back (at most 5,000 bytes), at most 64,000 bytes,
// or at most 5,120 with the low-memory switch.
uint16_t copy_buffer_size(uint32_t free_bytes, bool low_memory);

// Allocates the copy buffer ("init") and the work buffers ("init 2") and sets up the decompressor.
void init(bool low_memory);

// Closes the decompressor and frees the copy buffer and the 4,096-byte work buffer; only the first call
// after init does anything.
void codec_close();
