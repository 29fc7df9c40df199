#include "platform/terminal.h"

#include <gtest/gtest.h>

TEST(Terminal, BiosColoursBecomeTerminalColours) {
    // black, blue, green, cyan, red, magenta, brown, light grey, and their bright forms
    const int terminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int bios = 0; bios < 16; ++bios) EXPECT_EQ(terminal_colour(bios), terminal[bios]) << bios;
}
