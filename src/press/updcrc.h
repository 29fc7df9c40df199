// The installer's CRCs: the byte table registered with the checked allocator, and the CRC of bytes read
// from a DOS handle.
#pragma once

#include "codec/crc.h"
#include "platform/dos/dos.h"

#include <cstdint>

// The installer's form: folds count bytes into crc. The first call registers the byte table with the
// checked allocator (tag "updcrc"), as the table lives for the run.
void updcrc(uint16_t& crc, const void* data, uint16_t count);

// Forgets the registered table (the allocator has released it), for a run that starts afresh.
void updcrc_forget();

// Folds length bytes read from the handle's current position into crc. buffer_size 0 asks for a buffer
// of its own (the size obtained is written back). 0 done, 1 a full read came back short, 2 the final
// partial read came back short, 255 length 0 (crc untouched).
int calc_crc(uint16_t& crc, DosHandle handle, uint32_t length, uint16_t& buffer_size, void* buffer);
