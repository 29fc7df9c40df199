// Message boxes: records in a table of 10 slots (slot 0 is the screen itself) that collect lines and are
// shown centred with border, title and shadow.
#pragma once

#include <cstdint>

// The boxes that vinit creates.
extern int error_box, notice_box, question_box, retry_box, pause_box, input_box, file_box;

int set_window(int centre_row, int centre_col, uint8_t attr, int border_style, bool shadow, const char* title);
// A null format writes an empty line.
void wputs(int slot, const char* format, ...) __attribute__((format(printf, 2, 3)));
void put_window(int slot);
void clear_box(int slot);

// What a box has collected (for tests and for the screen log).
int box_line_count(int slot);
const char* box_line(int slot, int index);
