// The decompression engine: one entry point asked by a request word to set itself up, to expand one
// compressed member from an input handle to an output handle, or to release its buffers. Around the
// -lh5- stream it reads the member's 4,096-byte blocks and checks their CRCs.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>

// Request bits. Set-up and release ignore every other bit; otherwise bit 2 selects expansion, and a
// request to compress is accepted and does nothing.
constexpr unsigned kPressCompress = 1, kPressExpand = 2, kPressSetUp = 4, kPressRelease = 8;

// Biases of set-up: 0 gives 4,096-byte input buffers, 50 or 100 28,672-byte ones.
constexpr int kPressLowMemory = 0, kPressNormal = 100;

// A message operation. The installation loop passes the notice box as the notice and the fatal report
// as the fatal one; null means the default: the text on standard error, then the end that the installer
// set with press_set_default_end (a key, exit status 1). A fatal operation does not return; if one does
// (the default without an end), the member is abandoned (result 1).
using PressMessage = void (*)(const char* text);

// Gives the next part of a member split over several records (handle, stored size, expanded size,
// last-part flag); 0 when it gave one. Asked when the input handle is -1.
using PressPartSupplier = int (*)(DosHandle* handle, uint32_t* stored_size, uint32_t* expanded_size,
                                  int* last_part);

// Takes the expanded bytes when the output handle is not positive; returns how many it took.
using PressWriter = uint16_t (*)(const uint8_t* data, uint16_t count);

// 0 on success, 1 when the member was abandoned (or a fatal operation returned).
// Expansion: reads stored_size bytes from input (blocks of 4,096 bytes, each ending in its CRC, when
// block_crc is set; the bare stream otherwise) and writes expanded_size bytes to output, 8,192 at a time,
// polling Esc and turning the spinner after each piece. A failed block CRC is a notice and result 1 when
// recoverable_crc is set, fatal otherwise. budget_left and length_left, when given, receive the bit reader's
// unused byte budget and the length not produced.
int press(unsigned request, int bias, DosHandle input, DosHandle output, PressPartSupplier supplier,
          PressWriter writer, PressMessage notice, PressMessage fatal, void* reserved, uint32_t stored_size,
          uint32_t expanded_size, uint32_t* budget_left, uint32_t* length_left, int last_part, int block_crc,
          int recoverable_crc);

// What the default message ends with: the installer waits for a key and ends the run with status 1.
void press_set_default_end(void (*end)());

// The Esc check after every piece of output (the UI's poll_escape); none until one is set.
void press_set_escape_poll(int (*poll)());

// Forgets the engine's buffers and callbacks (the allocator has released the blocks), for a run that
// starts afresh in the same process.
void press_forget();
