/*
 * Checks the translation of colours and characters for the terminal against fixed tables, one
 * value at a time.
 */
#include "platform/front/terminal.h"

#include <gtest/gtest.h>

// The two numberings swap the blue and red bits and keep green and bright: brown 6 (4+2) becomes 3
// (1+2), bright blue 9 becomes 12.
TEST(Terminal, BiosColoursBecomeTerminalColours) {
    // black, blue, green, cyan, red, magenta, brown, light grey, and their bright forms
    const int terminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int bios = 0; bios < 16; ++bios) EXPECT_EQ(terminal_colour(bios), terminal[bios]) << bios;
}

TEST(Terminal, WithoutUnicodeBoxesKeepTheLineDrawingSetAndTextItsLetters) {
    const struct {
        uint8_t cp437;
        char line;
        char ascii;
    } cases[] = {
        {0xC4, 'q', '?'}, {0xCD, 'q', '?'}, {0xB3, 'x', '?'}, {0xBA, 'x', '?'}, {0xC9, 'l', '?'},
        {0xBB, 'k', '?'}, {0xC8, 'm', '?'}, {0xBC, 'j', '?'}, {0xDA, 'l', '?'}, {0xD9, 'j', '?'},
        {0xC3, 't', '?'}, {0xB4, 'u', '?'}, {0xB1, 'a', '?'}, {0xDB, '0', '?'}, {0xDF, '0', '?'},
        {'A', 0, 'A'},    {' ', 0, ' '},    {0x00, 0, ' '},   {0x82, 0, '?'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminal_line_drawing(c.cp437), c.line) << int(c.cp437);
        // The plain letter is compared only where there is no line-drawing one; the question marks
        // in the box rows go unused.
        if (!c.line) {
            EXPECT_EQ(terminal_ascii(c.cp437), c.ascii) << int(c.cp437);
        }
    }
}
