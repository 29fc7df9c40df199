// The buffers the run driver sets up once for the whole run: the copy buffer through which stored files
// move, and two work buffers for the built-ins that checksum files and read text files. Null when absent.
#pragma once

#include <cstdint>

struct RunBuffers {
    uint8_t* copy_start; // the copy buffer and its positions
    uint8_t* copy_fill;  // where the next bytes read go
    uint8_t* copy_end;
    uint8_t* crc_work;  // 4,096 bytes
    uint8_t* text_work; // 512 bytes
};

inline RunBuffers run_buffers{};
