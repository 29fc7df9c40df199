// The screen: the video mode and the adapter probe, the text attribute and the text window into which
// ordinary output scrolls, direct writes into video memory, cursor shapes, box borders and the restore at
// exit. Everything here writes into the virtual PC's video memory; the front end shows it.
#pragma once

#include <cstdint>
#include <string_view>

struct Screen {
    uint16_t segment = 0xB800;
    uint8_t attr = 0x0F;  // scrolling, clearing and teletype output
    uint8_t attr2 = 0x70; // highlighted text
    int16_t top = 0, left = 0, bottom = 24, right = 79;
    int16_t last_row = 24, last_col = 79;
    bool mono = false;
    bool retrace_wait = false;
    // Found at start, for the restore at exit.
    uint8_t start_mode = 3, start_attr = 0x07;
    uint16_t start_shape = 0x0607;
    uint8_t mode = 3; // the recorded current mode
};
Screen& screen();

// What the adapter probe found, for the built-in variables.
struct VideoProbe {
    char adapter = 'C'; // C, E, M, V
    char monitor = 'C'; // C, H, M
    uint16_t memory_kb = 16;
    uint8_t graphics_mode = 6;
};
const VideoProbe& video_probe();

// word: the requested mode ("BW80", "BW", "MONO", optionally after "-" or "/"), or null.
void vinit(const char* word);
void restore_screen();
// The video mode, attribute and cursor shape found at start, on a cleared screen; the front end stays up.
void restore_start_screen();

int set_text_window(int top, int left, int bottom, int right); // 0 when refused
void clear_window();
void wputc(int ch);
// The same as wputc on each character of text in turn, without going through the BIOS for each.
void wputc_text(std::string_view text);
void write_at(int row, int col, const char* text, uint8_t attr);
void put_cell(int row, int col, uint8_t ch, uint8_t attr);
void draw_box(int top, int left, int bottom, int right, int style, uint8_t attr);

void set_cursor(int row, int col);
void get_cursor(int& row, int& col);
void set_cursor_shape(uint16_t shape);
uint16_t get_cursor_shape();
void hide_cursor();
void normal_cursor();
void block_cursor();
constexpr uint16_t kHiddenCursor = 0xAAAA;

uint8_t set_attr(uint8_t attr);
uint8_t set_attr2(uint8_t attr);

// The next tab column after col (0 from column 79 on).
int tab_stop(int col);

// Direct copies between video memory and a cell buffer (character, attribute pairs), with the retrace
// wait where the adapter needs it.
void video_read(int row, int col, uint8_t* cells, int count);
void video_write(int row, int col, const uint8_t* cells, int count);
