// The one 16-bit CRC of the program: polynomial 1021h, most significant bit first, nothing reflected,
// no final XOR, and every caller starts from FFFFh. Because nothing is reflected, data followed by its
// CRC (high byte first) has a CRC of 0, which is how library headers and compressed blocks are checked.
#pragma once

#include "platform/dos/dos.h"

#include <cstddef>
#include <cstdint>

constexpr uint16_t kCrcStart = 0xFFFF;

// Folds size bytes into crc and returns the new value. Pure; what the codec and the tools use.
uint16_t crc16_update(uint16_t crc, const void* data, size_t size);

// The installer's form: folds count bytes into crc. The first call registers the byte table with the
// checked allocator (tag "updcrc"), as the table lives for the run.
void updcrc(uint16_t& crc, const void* data, uint16_t count);

// Forgets the registered table (the allocator has released it), for a run that starts afresh.
void updcrc_forget();

// Folds length bytes read from the handle's current position into crc. buffer_size 0 asks for a buffer
// of its own (the size obtained is written back). 0 done, 1 a full read came back short, 2 the final
// partial read came back short, 255 length 0 (crc untouched).
int calc_crc(uint16_t& crc, DosHandle handle, uint32_t length, uint16_t& buffer_size, void* buffer);
