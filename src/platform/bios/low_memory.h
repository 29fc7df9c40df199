// The first megabyte of the virtual PC as a program may read it: the interrupt vectors, the BIOS data
// area (serial and parallel port addresses, shift state, video mode, EGA state), DOS's list of lists
// and memory-control-block chain with the images of the resident programs, the expanded memory
// manager's device header and the BIOS model byte; and the CMOS memory behind ports 70h/71h. What the
// profile does not describe reads as 0. The text memory of the display is video.h's.
#pragma once

#include <cstdint>

uint8_t mem_read(uint16_t segment, uint16_t offset);
uint16_t mem_read_word(uint16_t segment, uint16_t offset);
void mem_write(uint16_t segment, uint16_t offset, uint8_t value);

// Where DOS and the drivers sit, for the services that hand out addresses.
struct MemoryMap {
    uint16_t lol_segment, lol_offset; // list of lists (21h, 52h); the first block's segment precedes it
    uint16_t first_block;             // the first memory control block
    uint16_t psp;                     // the running program's prefix; its block is the last ("Z")
};
MemoryMap memory_map();

// The memory is laid out again from the profile in force (at every DOS boot).
void low_memory_boot();

// CMOS: port 70h selects a register, port 71h reads it (17h/18h: extended memory in KB).
void cmos_select(uint8_t index);
uint8_t cmos_data();
