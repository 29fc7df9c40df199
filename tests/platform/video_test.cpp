/*
 * Drives the BIOS video calls and reads the cells straight from the emulated text memory, so that
 * the screen itself is compared. Both tests work on the same global machine and screen: each
 * resets the machine and then the video state, and its later checks rely on the cursor and cells
 * its earlier calls left.
 */
#include "platform/bios/video.h"
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

namespace {

// A cell is two bytes, the character and then its attribute, and 80 cells make a row of 160 bytes.
// The segment is asked for on each read, since a mode change moves it.
uint8_t cell(int row, int col, int byte = 0) {
    return video_memory(video_display_segment())[row * 160 + col * 2 + byte];
}

} // namespace

TEST(Video, ModeSetClearsHomesAndTakesTheModesCursor) {
    machine_reset();
    video_reset();
    EXPECT_EQ(bios_get_mode(), 3);
    EXPECT_EQ(video_display_segment(), 0xB800);
    bios_set_cursor(5, 5);
    bios_write_cell('x', 0x1E);
    bios_set_mode(7);
    EXPECT_EQ(video_display_segment(), 0xB000);
    EXPECT_EQ(bios_get_cursor_shape(), 0x0B0C);
    // Starting from 9 shows that both values are really written; the sum is 0 only if each is.
    uint8_t row = 9, col = 9;
    bios_get_cursor(row, col);
    EXPECT_EQ(row + col, 0);
    bios_set_mode(3);
    EXPECT_EQ(cell(5, 5), ' ');
    EXPECT_EQ(cell(5, 5, 1), 0x07);
    EXPECT_EQ(bios_get_cursor_shape(), 0x0607);
    EXPECT_EQ(video_memory(0xA000), nullptr);
}

TEST(Video, ScrollAndTeletype) {
    machine_reset();
    video_reset();
    bios_set_cursor(24, 78);
    for (char c : std::string("ab")) bios_teletype(static_cast<uint8_t>(c));
    // The last cell is written, the line wraps and the screen scrolls up one line.
    EXPECT_EQ(cell(23, 78), 'a');
    EXPECT_EQ(cell(23, 79), 'b');
    uint8_t row = 0, col = 0;
    bios_get_cursor(row, col);
    EXPECT_EQ(row * 100 + col, 2400);
    // At column 0 a backspace must not climb to the row above: the z still lands on row 24.
    bios_teletype('\b');
    bios_teletype('\r');
    bios_teletype('z');
    EXPECT_EQ(cell(24, 0), 'z');
    unsigned beeps = bios_beep_count();
    bios_teletype(7);
    EXPECT_EQ(bios_beep_count(), beeps + 1);
    // Scrolling a rectangle: the rest of the screen stays.
    bios_set_cursor(10, 10);
    bios_write_cell('k', 0x07);
    bios_set_cursor(11, 10);
    bios_write_cell('m', 0x07);
    bios_scroll_up(1, 0x4F, 10, 10, 11, 12);
    EXPECT_EQ(cell(10, 10), 'm');
    EXPECT_EQ(cell(11, 10), ' ');
    EXPECT_EQ(cell(11, 10, 1), 0x4F);
    EXPECT_EQ(cell(11, 13, 1), 0x07);
    // A count of 0 blanks the whole rectangle.
    bios_scroll_up(0, 0x1F, 10, 10, 11, 12);
    EXPECT_EQ(cell(10, 10), ' ');
    EXPECT_EQ(cell(10, 12, 1), 0x1F);
    bios_set_cursor(10, 12);
    EXPECT_EQ(bios_read_cell(), 0x1F20);
    // A wide blanked row: every cell of it, and not one beside it.
    for (int width : {1, 2, 37, 80}) {
        SCOPED_TRACE(width);
        const int left = width == 80 ? 0 : 3;
        bios_set_cursor(20, static_cast<uint8_t>(left + width));
        bios_write_cell('r', 0x07);
        bios_scroll_up(1, 0x2E, 20, static_cast<uint8_t>(left), 20, static_cast<uint8_t>(left + width - 1));
        for (int c = left; c < left + width; ++c) {
            EXPECT_EQ(cell(20, c), ' ');
            EXPECT_EQ(cell(20, c, 1), 0x2E);
        }
        // A full row has no cell to its right to compare.
        if (left + width < 80) {
            EXPECT_EQ(cell(20, left + width), 'r');
        }
    }
}
