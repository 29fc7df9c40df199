// The line editor: one line of text in a field of fixed width, with horizontal scrolling and its
// markers, insert and overwrite modes, word movement and a character class that decides what is
// accepted; and the input field, which runs it in the input box under a prompt.
#pragma once

#include <cstdint>

// Character classes.
enum : int {
    kClassAny = 0,     // every character but control characters
    kClassDigits = 1,  // 0-9
    kClassPath = 2,    // letters, digits and :$&#@!%'`()-{}_/\.
    kClassAlnum = 3,   // letters and digits
    kClassLetters = 4, // a-z, A-Z
    kClassHex = 5,     // 0-9, a-f, A-F
    kClassDir = 6,     // as kClassPath, without the colon
};

// The field's first cell is column + 1. buffer holds the initial text and receives the result (it must
// have room for max_length + 1 characters). Returns the key that ended the edit: 13 (Enter), 27 (Esc on
// an empty field), 72 (Up) or 80 (Down).
int edit_line(int row, int column, int max_length, char fill, char* buffer, int char_class, uint8_t attr,
              int width);

// prompt becomes the input box's title (a prompt over 72 characters is cut there, in place).
int input_field(char* prompt, char* buffer, int max_length, int char_class);

bool char_class_accepts(int char_class, uint8_t ch);
bool edit_insert_mode(); // kept from one edit to the next; on at start
