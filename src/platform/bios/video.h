// The BIOS video side of the virtual PC: the text memory of 80 × 25 cells (character and attribute byte,
// code page 437) at B000h and B800h, the cursor, its shape and the video mode, with the INT 10h services
// the installer uses. The front ends show the memory of the segment the mode displays.
#pragma once

#include <cstdint>

constexpr int kVideoRows = 25, kVideoCols = 80;
constexpr int kVideoBytes = kVideoRows * kVideoCols * 2;
constexpr uint16_t kMonoSegment = 0xB000, kColourSegment = 0xB800;

// The memory behind a segment (row r starts at byte r × 160; a cell is character, then attribute), or
// null for a segment that holds no text memory.
uint8_t* video_memory(uint16_t segment);
// The segment the current mode displays: B000h in mode 7, B800h otherwise.
uint16_t video_display_segment();

// INT 10h. Positions and shapes are those of page 0.
void bios_set_mode(uint8_t mode); // 00h: clears the screen, homes the cursor, the mode's cursor shape
uint8_t bios_get_mode();          // 0Fh
void bios_set_cursor_shape(uint16_t shape); // 01h: start line in the high byte; bit 5 of it hides
uint16_t bios_get_cursor_shape();
void bios_set_cursor(uint8_t row, uint8_t col);   // 02h
void bios_get_cursor(uint8_t& row, uint8_t& col); // 03h
// 06h: lines = 0 clears the rectangle; new lines get the attribute.
void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
uint16_t bios_read_cell();                      // 08h: (attribute << 8) | character under the cursor
void bios_write_cell(uint8_t ch, uint8_t attr); // 09h with a count of 1; the cursor stays
void bios_teletype(uint8_t ch);                 // 0Eh: console output with BEL, BS, CR and LF

// The console beep (BEL written to the console). Counted, for tests.
void bios_beep();
unsigned bios_beep_count();

// Power-on state: the start mode of the machine profile, a blank screen, the cursor at the top left.
void video_reset();
