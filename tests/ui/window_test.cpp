/*
 * Drives the window code and looks at what lands in screen memory: a test resets the screen with
 * start_ui, fills a box with wputs, shows it with put_window, then compares the Window record and
 * the cells on screen with fixed values. The screen, the boxes and the key queue are global state,
 * so start_ui comes before the window calls in each test and is repeated where a case needs a
 * clean start. Runs that end arrive as HostExit and are read through run_to_exit.
 */
#include "ui/save_stack.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "ui_capture.h"

#include <gtest/gtest.h>

#include <string>

TEST(Window, BoxIsSizedFromItsLinesAndTitleAndCentred) {
    start_ui();
    wputs(error_box, "abc");
    wputs(error_box, "defgh");
    put_window(error_box);
    Window* w = window_record(error_box);
    EXPECT_EQ(w->top, 8);
    EXPECT_EQ(w->left, 36);
    EXPECT_EQ(w->bottom, 9);
    // Columns 36 to 44 are nine cells: the title " ERROR " takes seven and is wider than "defgh",
    // so here the title sets the width. The border adds column 35 and column 45.
    EXPECT_EQ(w->right, 44);
    // Title in the top border from column 36, border one cell outside, text from left + 1.
    EXPECT_EQ(screen_row(7).substr(35, 11), "\xC9 ERROR \xCD\xCD\xBB");
    EXPECT_EQ(screen_row(8).substr(35, 11), "\xBA abc     \xBA");
    EXPECT_EQ(screen_row(9).substr(35, 11), "\xBA defgh   \xBA");
    EXPECT_EQ(screen_row(10).substr(35, 11), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
    EXPECT_EQ(screen_attr(8, 37), 0x4F);
    // The shadow: two columns right of the border down to the row below it, and that row.
    EXPECT_EQ(screen_attr(8, 46), 0x07);
    EXPECT_EQ(screen_attr(10, 47), 0x07);
    EXPECT_EQ(screen_attr(11, 37), 0x0F);
    EXPECT_EQ(screen_attr(11, 47), 0x0F);
    EXPECT_EQ(screen_attr(11, 36), 0x07); // outside the shadow, as the mode set left it
    EXPECT_EQ(screen_attr(12, 40), 0x07);
}

TEST(Window, LinesAreCutAtLineFeedsAndAfter72Characters) {
    start_ui();
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // An empty text still gives one empty line, while a line feed at the end opens no further one.
    // Tabs move on to index 7, then 15, so a tab after seven characters yields eight spaces.
    const Case cases[] = {
        {"", {""}},
        {"one\ntwo", {"one", "two"}},
        {"one\n\nthree\n", {"one", "", "three"}},
        {std::string(100, 'x'), {std::string(72, 'x'), std::string(28, 'x')}},
        {"\tX", {"       X"}},
        {"1234567\tX", {"1234567        X"}},
    };
    for (const Case& c : cases) {
        clear_box(notice_box);
        // The text goes through "%s" so that it is not itself read as a format.
        wputs(notice_box, "%s", c.text.c_str());
        EXPECT_EQ(box_lines(notice_box), c.lines) << c.text;
    }
    clear_box(notice_box);
    wputs(notice_box, nullptr);
    EXPECT_EQ(box_lines(notice_box), std::vector<std::string>{""});
}

TEST(Window, BoxesFollowTheVideoSetting) {
    struct Case {
        const char* word;
        uint8_t error_attr, input_attr;
        int error_col;
        bool shadow;
        uint16_t segment;
    };
    const Case cases[] = {
        {nullptr, 0x4F, 0x2F, 39, true, 0xB800}, {"BW80", 0x78, 0x0F, 40, false, 0xB800},
        {"-bw", 0x78, 0x0F, 40, false, 0xB800},  {"/MONO", 0x0F, 0x0F, 40, false, 0xB000},
        {"-l", 0x4F, 0x2F, 39, true, 0xB800},
    };
    for (const Case& c : cases) {
        start_ui(c.word);
        Window* e = window_record(error_box);
        EXPECT_EQ(e->attr, c.error_attr) << (c.word ? c.word : "none");
        EXPECT_EQ(window_record(input_box)->attr, c.input_attr);
        EXPECT_EQ(e->centre_col, c.error_col);
        EXPECT_EQ((e->flags & kBoxShadow) != 0, c.shadow);
        EXPECT_EQ(screen().segment, c.segment);
        EXPECT_STREQ(window_record(notice_box)->title, " PRESS ANY KEY ");
        EXPECT_EQ(window_record(pause_box)->title, nullptr);
    }
}

TEST(Window, TwelfthSaveIsRefused) {
    start_ui();
    // ASSERT stops the test at the first push that fails, so the refusal below is known to come
    // from a full stack.
    for (int i = 0; i < kSaveStackDepth; ++i) ASSERT_TRUE(scr_push(0, 0, 1, 1));
    EXPECT_FALSE(scr_push(0, 0, 1, 1));
    EXPECT_STREQ(scr_push_error(), "Not enough array storage for screen save");
}

TEST(Window, ABoxThatCannotBeShownEndsTheRun) {
    struct Case {
        void (*act)();
        const char* text;
    };
    const Case cases[] = {
        {[] {
             for (int i = 0; i < 22; ++i) wputs(notice_box, "line %d", i);
             put_window(notice_box);
         },
         "\nDiagnostic Error: unterminated array, put_window\nPress any key to continue ..."},
        {[] {
             for (int i = 0; i < kSaveStackDepth; ++i) scr_push(0, 0, 0, 0);
             wputs(notice_box, "one too many");
             put_window(notice_box);
         },
         "\nNot enough array storage for screen save\nPress any key to continue ..."},
        {[] { scr_pop(); }, "\nInternal Error - scr_pop\nPress any key to continue ..."},
    };
    for (const Case& c : cases) {
        start_ui();
        // Pushed after start_ui, which empties the queue. The message waits for a key, and finding
        // the queue empty afterwards shows that this one was taken.
        bios_push_key(' ');
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_to_exit(c.act), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text);
        EXPECT_FALSE(bios_key_ready(nullptr)) << "a key was awaited";
    }
    // The error box is shown even then.
    start_ui();
    // With the save stack full, notice_box ended the run above, but error_box must still reach the
    // screen.
    for (int i = 0; i < kSaveStackDepth; ++i) scr_push(0, 0, 0, 0);
    wputs(error_box, "still shown");
    put_window(error_box);
    EXPECT_NE(screen_row(9).find("still shown"), std::string::npos);
}
