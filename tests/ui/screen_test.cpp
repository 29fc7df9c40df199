/*
 * Checks the screen layer from the adapter probe up to window text, borders and the stored-text
 * viewer, reading results back from video memory and the cursor. A test that needs other hardware
 * installs a machine profile first and calls start_ui after it, since start-up is where the probe
 * results and the screen settings are taken from the machine. The fixture resets the machine after
 * each test. Coordinates are row before column and count from 0, and windows are given as top,
 * left, bottom, right.
 */
#include "platform/bios/bios_adapter.h"
#include "platform/bios/video.h"
#include "platform/machine/machine.h"
#include "ui/prompts.h"
#include "ui/save_stack.h"
#include "ui/screen.h"
#include "ui_capture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ui_keys;

namespace {

// Puts the given video hardware into an otherwise default machine. It must run before start_ui. A
// failed ASSERT leaves only this helper: the test is marked as failed but its next lines still
// run.
void use_video(const VideoProfile& video) {
    MachineProfile p = machine_default();
    p.video = video;
    std::string error;
    ASSERT_TRUE(machine_install(p, error)) << error;
}

// The defaults describe a colour adapter with 256 KB started in mode 3, so a case names only what
// differs from that.
VideoProfile video(const char* adapter, uint8_t switches = 9, uint8_t state = 0x60, uint8_t start_mode = 3,
                   const char* monitor = "color", uint16_t memory_kb = 256) {
    VideoProfile v;
    v.adapter = adapter;
    v.ega_switches = switches;
    v.bios_state_byte = state;
    v.start_mode = start_mode;
    v.monitor = monitor;
    v.memory_kb = memory_kb;
    return v;
}

// The installed machine is shared by the whole process. Resetting it here, even after a failed
// assertion, keeps one test's adapter from reaching the next.
class ScreenTest : public ::testing::Test {
  protected:
    void TearDown() override { machine_reset(); }
};

} // namespace

TEST_F(ScreenTest, AdapterProbe) {
    struct Case {
        VideoProfile v;
        char adapter, monitor;
        uint16_t memory_kb;
        uint8_t graphics;
        bool mono, retrace;
    };
    // On an EGA the switches decide the monitor and the best graphics mode: 9 gives 'H' and 16, 6
    // gives 'C' and 13. The state byte has to agree with the memory size: 0x20 goes with 128 KB
    // and 0x60 with 256 KB, so 0x60 with 64 KB is taken for a CGA.
    const Case cases[] = {
        {video("vga"), 'V', 'H', 256, 18, false, false},
        {video("ega"), 'E', 'H', 256, 16, false, false},
        {video("ega", 6), 'E', 'C', 256, 13, false, false},
        {video("ega", 8, 0x20, 3, "color", 128), 'E', 'C', 128, 14, false, false},
        {video("ega", 4, 0x62, 7, "mono"), 'E', 'M', 256, 15, true, false},
        {video("vga", 10, 0x62, 7, "mono"), 'V', 'M', 256, 15, true, false},
        {video("ega", 12), 'E', 'C', 256, 6, false, false},
        {video("cga", 9, 0x00, 3), 'C', 'C', 16, 6, false, true},
        {video("cga", 9, 0x00, 2), 'C', 'M', 16, 6, true, true},
        {video("mda", 9, 0x00, 7), 'M', 'M', 4, 0, true, false},
        // no active EGA, and a configuration that does not match the BIOS data byte
        {video("vga", 9, 0x68), 'C', 'C', 16, 6, false, true},
        {video("vga", 9, 0x60, 3, "color", 64), 'C', 'C', 16, 6, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v.adapter + " switches " + std::to_string(c.v.ega_switches));
        use_video(c.v);
        start_ui();
        EXPECT_EQ(video_probe().adapter, c.adapter);
        EXPECT_EQ(video_probe().monitor, c.monitor);
        EXPECT_EQ(video_probe().memory_kb, c.memory_kb);
        EXPECT_EQ(video_probe().graphics_mode, c.graphics);
        EXPECT_EQ(screen().mono, c.mono);
        EXPECT_EQ(screen().retrace_wait, c.retrace);
        EXPECT_EQ(screen().start_mode, c.v.start_mode);
    }
}

TEST_F(ScreenTest, RetraceWaitOnlyWhereTheAdapterShowsSnow) {
    VideoProfile cga = video("cga", 9, 0x00, 3);
    cga.retrace_snow = true;
    use_video(cga);
    start_ui();
    // Reads of the retrace port are counted from here, because start-up may have made some of its
    // own.
    unsigned before = retrace_port_reads();
    write_at(5, 5, "snow", 0x1F);
    EXPECT_GT(retrace_port_reads(), before);

    use_video(video("vga"));
    start_ui("MONO");
    EXPECT_EQ(screen().segment, 0xB000);
    EXPECT_EQ(bios_get_mode(), 7); // the monochrome memory is the one shown
    before = retrace_port_reads();
    write_at(5, 5, "mono", 0x0F);
    EXPECT_EQ(retrace_port_reads(), before);
    // A row takes 160 bytes, two for each of 80 cells with the character first, so row 5, column 5
    // is at 800 + 10 = 810.
    EXPECT_EQ(video_memory(0xB000)[5 * 160 + 5 * 2], 'm');
}

TEST_F(ScreenTest, ColourSettingTakesModeTwoAndRestoreGivesBackTheStart) {
    start_ui();
    EXPECT_EQ(bios_get_mode(), 2);
    EXPECT_EQ(screen().attr, 0x1F);
    // The second attribute is the first with foreground and background exchanged: 0x1F becomes
    // 0xF1.
    EXPECT_EQ(screen().attr2, 0xF1);
    // The hidden cursor and the coloured text give restore_screen something to undo; without them
    // the checks below would prove little.
    set_cursor_shape(kHiddenCursor);
    write_at(3, 3, "text", 0x4F);
    restore_screen();
    EXPECT_EQ(bios_get_mode(), 3);
    EXPECT_EQ(get_cursor_shape(), 0x0607);
    EXPECT_EQ(screen_row(3), std::string(80, ' '));
    EXPECT_EQ(screen_attr(3, 3), 0x07);
}

TEST_F(ScreenTest, CursorShapesComeFromTheStartShape) {
    start_ui();
    normal_cursor();
    EXPECT_EQ(get_cursor_shape(), 0x0607);
    block_cursor();
    // The block keeps the last scan line of the start shape, 7, and moves the first one from 6 to
    // 0.
    EXPECT_EQ(get_cursor_shape(), 0x0007);
    hide_cursor();
    EXPECT_EQ(get_cursor_shape(), 0xAAAA);
}

TEST_F(ScreenTest, TextWindowRequestsAreClippedOrRefused) {
    start_ui();
    // Limits beyond the 80 by 25 screen are cut to it and the request counts as accepted. A window
    // whose bottom is above its top, or whose right is left of its left, is refused and the old
    // one stays.
    EXPECT_EQ(set_text_window(-3, -1, 30, 90), 1);
    EXPECT_EQ(screen().top, 0);
    EXPECT_EQ(screen().right, 79);
    EXPECT_EQ(screen().bottom, 24);
    EXPECT_EQ(set_text_window(10, 10, 9, 20), 0);
    EXPECT_EQ(screen().top, 0); // unchanged
    EXPECT_EQ(set_text_window(10, 10, 12, 9), 0);
}

TEST_F(ScreenTest, TeletypeInTheTextWindow) {
    start_ui();
    set_text_window(2, 10, 4, 19);
    clear_window();
    for (const char* p = "ab\r\ncd\tX"; *p; ++p) wputc(*p);
    EXPECT_EQ(screen_row(2).substr(10, 10), "ab        ");
    EXPECT_EQ(screen_row(3).substr(10, 10), "cd   X    "); // tab from column 12 to 15
    wputc(8);
    EXPECT_EQ(screen_row(3).substr(15, 2), "  "); // back over the X, blanked
    int row = 0, col = 0;
    get_cursor(row, col);
    EXPECT_EQ(col, 15);
    // A character right of the window goes to the next row's left column.
    set_cursor(2, 20);
    wputc('Z');
    EXPECT_EQ(screen_char(3, 10), 'Z');
    // The bottom row: a line feed scrolls; at the right column the next character scrolls first and
    // lands at the left column.
    set_cursor(4, 12);
    wputc('q');
    wputc('\n');
    EXPECT_EQ(screen_char(3, 12), 'q');
    get_cursor(row, col);
    EXPECT_EQ(row, 4);
    // Writing 'q' moved the cursor from column 12 to 13, and the line feed keeps that column: only
    // a carriage return goes back to the left edge.
    EXPECT_EQ(col, 13);
    set_cursor(4, 19);
    wputc('E');
    EXPECT_EQ(screen_char(4, 10), 'E');
    EXPECT_EQ(screen_char(4, 19), ' ');
    // The 'q' has gone up twice, from row 4 to 3 with the line feed and to 2 when 'E' scrolled the
    // window.
    EXPECT_EQ(screen_char(2, 12), 'q');
    // BEL beeps, ^C does nothing, form feed clears.
    unsigned beeps = bios_beep_count();
    wputc(7);
    wputc(3);
    EXPECT_EQ(bios_beep_count(), beeps + 1);
    wputc(12);
    EXPECT_EQ(screen_row(2).substr(10, 10), std::string(10, ' '));
    EXPECT_EQ(screen_attr(2, 10), 0x1F);
}

// A run of text leaves the screen and cursor as the same characters one by one: wrapping at the right
// column, scrolling at the bottom row, and the control characters among plain ones.
TEST_F(ScreenTest, TextRunMatchesCharacters) {
    struct Case {
        int top, left, bottom, right, row, col;
        std::string text;
    };
    // The starts include places outside the window, such as column 40 with the right edge at 30.
    // The 200 'w' fill two rows of 80 and 40 cells of a third, so they wrap and scroll on the
    // bottom row.
    const Case cases[] = {
        {2, 10, 4, 19, 2, 10, "a line longer than the window\n\rand more\n\r"},
        {2, 10, 4, 19, 4, 17, "xyz\nq\n\n\rlast"},
        {0, 0, 24, 79, 24, 0, std::string(200, 'w') + "\n\r" + std::string(79, 'v')},
        {5, 5, 5, 30, 5, 40,
         "right of it\b\b\x07\x03here\tend\x0c"
         "after"},
        {1, 1, 23, 78, 0, 0, "above the window\n\r\x08\x08x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> by_char(kVideoBytes), by_run(kVideoBytes);
        int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
        // Both passes start from the same screen, window, attribute and cursor; the only
        // difference is whether the text goes out by character or as one run.
        for (int pass = 0; pass < 2; ++pass) {
            start_ui();
            set_attr(0x1E);
            set_text_window(c.top, c.left, c.bottom, c.right);
            // Something to scroll: every row different.
            for (int r = 0; r < kVideoRows; ++r)
                write_at(r, 0, std::string(kVideoCols, 'A' + r).c_str(), 0x07);
            set_cursor(c.row, c.col);
            if (pass == 0) {
                // The cast keeps characters above 0x7F from reaching wputc as negative numbers
                // where char is signed.
                for (char ch : c.text) wputc(static_cast<unsigned char>(ch));
                get_cursor(row1, col1);
            } else {
                wputc_text(c.text);
                get_cursor(row2, col2);
            }
            // The count is in cells, and each cell fills two bytes of the buffer, so attributes
            // are compared as well as characters.
            video_read(0, 0, (pass == 0 ? by_char : by_run).data(), kVideoRows * kVideoCols);
        }
        EXPECT_EQ(by_char, by_run);
        EXPECT_EQ(row1, row2);
        EXPECT_EQ(col1, col2);
    }
}

TEST_F(ScreenTest, MainWindowTextGetsCarriageReturns) {
    start_ui();
    set_text_window(1, 1, 23, 78);
    set_cursor(5, 30);
    // Window 0 turns each newline into a return and a line feed. With a bare line feed "two" would
    // start at column 33, not at the left edge.
    wputs(0, "one\ntwo");
    EXPECT_EQ(screen_row(5).substr(30, 3), "one");
    EXPECT_EQ(screen_row(6).substr(1, 3), "two");
}

TEST_F(ScreenTest, BorderStyles) {
    start_ui();
    // Seven characters for each style: three of the top row, the left side, three of the bottom
    // row. A box of three by three cells shows each part once.
    const char* corners[] = {"\xDA\xC4\xBF\xB3\xC0\xC4\xD9", "\xC9\xCD\xBB\xBA\xC8\xCD\xBC",
                             "\xD5\xCD\xB8\xB3\xD4\xCD\xBE", "\xD6\xC4\xB7\xBA\xD3\xC4\xBD",
                             "\xDC\xDC\xDC\xDB\xDF\xDF\xDF"};
    for (int style = 0; style <= 4; ++style) {
        draw_box(10, 10, 12, 12, style, 0x3E);
        std::string got =
            screen_row(10).substr(10, 3) + screen_row(11).substr(10, 1) + screen_row(12).substr(10, 3);
        EXPECT_EQ(got, corners[style]) << "style " << style;
        EXPECT_EQ(screen_attr(11, 12), 0x3E);
        EXPECT_EQ(screen_char(11, 11), ' '); // the inside is left alone
    }
}

TEST_F(ScreenTest, PutCellLeavesTheCursorAndWriteAtMovesIt) {
    start_ui();
    set_cursor(1, 1);
    put_cell(7, 7, 'Q', 0x4E);
    int row = 0, col = 0;
    get_cursor(row, col);
    EXPECT_EQ(row * 100 + col, 101);
    EXPECT_EQ(screen_char(7, 7), 'Q');
    EXPECT_EQ(screen_attr(7, 7), 0x4E);
    write_at(8, 70, "abc", 0x2F);
    get_cursor(row, col);
    // Three characters from column 70 leave the cursor at column 73, so row 8 gives 873.
    EXPECT_EQ(row * 100 + col, 873);
}

TEST_F(ScreenTest, AltIShowsTheStoredTextPageByPageAndIsNotAKey) {
    start_ui();
    push_keys({kAltI, ' ', kAltI, ' ', ' ', 'x'});
    EXPECT_EQ(get_key(), 'x');
    ASSERT_EQ(key_waits().size(), 6u);
    for (int page = 1; page <= 3; ++page) {
        // Pages 1, 2 and 3 stand at waits 1, 3 and 4; wait 2 is skipped because it takes the
        // second Alt+I.
        const KeyWait& wait = key_waits()[page == 1 ? 1 : page + 1];
        std::vector<std::string> lines = lines_at_wait(wait, error_box);
        EXPECT_GE(lines.size(), 2u) << "page " << page;
        // The box is centred on row 9, so its top border is one row above the first line: two
        // lines put it on row 7. The stored text must appear there without the error title.
        EXPECT_EQ(wait.rows[9 - static_cast<int>(lines.size()) / 2 - 1].find("ERROR"), std::string::npos);
    }
    EXPECT_EQ(scr_depth(), 0);
}

TEST_F(ScreenTest, TooLongTextIsFatal) {
    start_ui();
    bios_push_key(' ');
    // Capture has to start before the run, because the message goes to standard error on the way
    // out.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_exit([] { wputs(notice_box, "%s", std::string(500, 'x').c_str()); }), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("FATAL ERROR:String too long"), std::string::npos);
}
