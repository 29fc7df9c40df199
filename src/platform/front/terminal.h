// The terminal front end (ncursesw): shows the video memory with code page 437 as Unicode and the 16
// DOS colours, redrawing only cells that changed since the last refresh; shows and shapes the cursor;
// decodes keys into BIOS pairs; turns Ctrl-C into the break signal; asks for a larger window when the
// terminal is smaller than 80 × 25. Text the program writes to its standard error stream appears on the
// console, as on DOS, and again on the host's standard error once the terminal is given back.
#pragma once

#include <cstdint>
#include <string>

bool terminal_start(std::string& error); // false: no usable terminal
void terminal_stop();                    // always leaves the terminal as it was found; idempotent
void terminal_suspend();
void terminal_resume();
void terminal_refresh(); // puts the changed cells on the terminal now
// From a handler of a signal that ends the process: the terminal as it was found, the host's standard
// error back.
void terminal_release_on_signal();

// The terminal's colour number for a BIOS colour (0-15): the BIOS has blue in bit 0 and red in bit 2,
// the terminal the other way round.
int terminal_colour(int bios);

// Without a Unicode locale: the terminal's line-drawing character (its letter in the alternate set:
// 'q' a horizontal line, 'l' a top-left corner, 'a' a shade, '0' a block ...) for a code page 437
// character, or 0 when it has none; and the ASCII character for the rest ('?' where there is none).
char terminal_line_drawing(uint8_t ch);
char terminal_ascii(uint8_t ch);
