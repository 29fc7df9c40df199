// Code page 437 as Unicode: what each byte of video memory looks like on a terminal. The control
// range shows the PC's glyphs (smileys, card suits, arrows), as video memory does.
#pragma once

#include <array>
#include <cstdint>

extern const std::array<char32_t, 256> kCp437;

// The UTF-8 form of a byte's glyph into out (at most 4 bytes); returns the length.
int cp437_to_utf8(uint8_t ch, char out[4]);
