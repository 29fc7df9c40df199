// Message boxes: records in a table of 10 slots (slot 0 is the screen itself) that collect lines and are
// shown centred with border, title and shadow.
#pragma once

#include <cstdint>

// The boxes that vinit creates.
extern int error_box, notice_box, question_box, retry_box, pause_box, input_box, file_box;

int set_window(int centre_row, int centre_col, uint8_t attr, int border_style, bool shadow,
               const char* title);
// A null format writes an empty line.
void wputs(int slot, const char* format, ...) __attribute__((format(printf, 2, 3)));
void put_window(int slot);
void clear_box(int slot);

// What a box has collected (for tests and for the screen log).
int box_line_count(int slot);
const char* box_line(int slot, int index);

constexpr int kWindowSlots = 10;
constexpr int kBoxLines = 25;
constexpr uint8_t kBoxAutoSize = 0x01, kBoxShown = 0x02, kBoxShadow = 0x10;
constexpr int kNoBorder = 6;

struct Window {
    int16_t top = 0, left = 0, bottom = 0, right = 0; // the inside
    int16_t centre_row = 0, centre_col = 0;
    int16_t cursor_row = 0, cursor_col = 0;
    uint8_t flags = 0;
    uint8_t attr = 0;
    uint8_t highlight = 0xF0;
    uint16_t cursor_shape = 0xAAAA;
    uint16_t border_style = 1;
    uint8_t line_count = 0;
    char* title = nullptr;
    char* lines[kBoxLines] = {};
};

// The record of a box slot (1-9), or null.
Window* window_record(int slot);
void set_box_centre(int slot, int row, int col);
int box_centre_row(int slot);
int box_centre_col(int slot);
void set_box_cursor(int slot, int row, int col);
void set_box_title(int slot, const char* title); // a copy; null for none
// A new, empty table (vinit). The records of the old one are left to the allocator's release at exit.
void windows_reset();
