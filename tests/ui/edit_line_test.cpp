/*
 * Drives the one-line editor and the prompt box around it with queued keys, then compares the
 * returned key code, the text left in the caller's buffer, the beeps and the recorded screens. A
 * screen is recorded at a key wait, before that key is taken, so key_waits()[n] shows the effect
 * of the first n keys. The field tests use row 10, where a width of 10 covers columns 21 to 30 and
 * leaves 20 and 31 for the scroll markers.
 */
#include "ui/edit_line.h"
#include "ui/save_stack.h"
#include "ui_capture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ui_keys;

namespace {

// What one edit_line call left behind; beeps counts those of that call alone.
struct Edit {
    int result;
    std::string text;
    unsigned beeps;
};

// A field of the given width from column 21 (edit_line's column 20) on row 10.
Edit edit(const char* initial, std::vector<uint16_t> keys, int char_class = kClassAny, int max = 255,
          int width = 10) {
    start_ui();
    for (uint16_t k : keys) bios_push_key(k);
    // Room for the default maximum of 255 characters and the terminator.
    char buffer[300];
    std::strcpy(buffer, initial);
    // The counter runs on, so its value before the call is subtracted afterwards.
    unsigned beeps = bios_beep_count();
    int result = edit_line(10, 20, max, ' ', buffer, char_class, 0xF0, width);
    return {result, buffer, bios_beep_count() - beeps};
}

// Turns text into key codes. Going through uint8_t keeps a character above 0x7F from being
// sign-extended into a code with a nonzero high byte.
std::vector<uint16_t> typed(const char* text) {
    std::vector<uint16_t> keys;
    for (const char* p = text; *p; ++p) keys.push_back(static_cast<uint8_t>(*p));
    return keys;
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// The first Esc empties a field that holds text and the second leaves it with 27. On an empty
// field a single Esc is enough.
TEST(EditLine, InitialCursorAndEscTwice) {
    start_ui();
    push_keys({kEsc, kEsc});
    char buffer[64] = "C:\\APP";
    EXPECT_EQ(edit_line(10, 20, 255, ' ', buffer, kClassDir, 0xF0, 10), 27);
    EXPECT_STREQ(buffer, "");
    // ASSERT rather than EXPECT, since the lines below index both waits.
    ASSERT_EQ(key_waits().size(), 2u);
    EXPECT_EQ(key_waits()[0].cursor_col, 27); // after the P: column 21 + 6
    EXPECT_EQ(key_waits()[0].rows[10].substr(21, 10), "C:\\APP    ");
    EXPECT_EQ(key_waits()[1].rows[10].substr(21, 10), std::string(10, ' '));
    EXPECT_EQ(key_waits()[1].cursor_col, 21);
    // A text longer than the field starts with the cursor at its beginning.
    push_keys({kEnter});
    std::strcpy(buffer, "ABCDEFGHIJKLMNOP");
    // Dropping the earlier waits makes index 0 the first wait of the next call.
    key_waits().clear();
    EXPECT_EQ(edit_line(10, 20, 255, ' ', buffer, kClassAny, 0xF0, 10), 13);
    EXPECT_EQ(key_waits()[0].cursor_col, 21);
}

TEST(EditLine, ScrollingShowsTheMarkers) {
    start_ui();
    push_text("abcdefghijk");
    push_keys({kHome, kEnter});
    char buffer[64] = "";
    EXPECT_EQ(edit_line(10, 20, 255, ' ', buffer, kClassAny, 0xF0, 10), 13);
    EXPECT_STREQ(buffer, "abcdefghijk");
    // Eleven letters have been taken and Home has not. The field holds ten, so 'a' is out of view
    // and the left marker stands in column 20.
    const KeyWait& after_11 = key_waits()[11];
    EXPECT_EQ(after_11.rows[10].substr(21, 10), "bcdefghijk"); // one character to the left
    EXPECT_EQ(after_11.rows[10][20], '\x11');
    // The field's 0xF0 with the foreground bits set: 0xF0 | 0x0F = 0xFF.
    EXPECT_EQ(static_cast<uint8_t>(after_11.attrs[10][20]), 0xFF); // background kept, foreground bright
    EXPECT_EQ(after_11.rows[10][31], ' ');
    // Home has been taken: now 'k' is hidden on the right, and the marker moves to column 31.
    const KeyWait& after_home = key_waits()[12];
    EXPECT_EQ(after_home.rows[10].substr(21, 10), "abcdefghij");
    EXPECT_EQ(after_home.rows[10][20], ' ');
    EXPECT_EQ(after_home.rows[10][31], '\x10');
}

// Typing a letter after the movement keys makes the cursor position visible in the resulting text.
TEST(EditLine, KeysAndTheirEffects) {
    struct Case {
        const char* initial;
        std::vector<uint16_t> keys;
        int result;
        const char* text;
        unsigned beeps;
    };
    // Up and Down leave the field with their scan codes, 72 and 80, and keep the text. Moving or
    // deleting past either end beeps and changes nothing: Home, Backspace, Left on "abc" gives two
    // beeps. In the Ctrl+End row "abc" loses its 'a', the cursor goes to the end and 'z' makes
    // "bcz".
    const Case cases[] = {
        {"abc", {kEnter}, 13, "abc", 0},
        {"abc", {kUp}, 72, "abc", 0},
        {"abc", typed("d") + std::vector<uint16_t>{kDown}, 80, "abcd", 0},
        {"abc", {kHome, 'X', kEnter}, 13, "Xabc", 0},
        {"abc", {kLeft, kBackspace, kEnter}, 13, "ac", 0},
        {"abc", {kHome, kBackspace, kLeft, kEnter}, 13, "abc", 2},
        {"abc", {kRight, kDel, kEnter}, 13, "abc", 2},
        {"abc", {kHome, kDel, kCtrlEnd, 'z', kEnter}, 13, "bcz", 0},
        {"abc", {kCtrlHome, kRight, kDel, kEnter}, 13, "ac", 0},
        {"one two  three", {kEnd, kCtrlLeft, 'X', kEnter}, 13, "one two  Xthree", 0},
        {"one two  three", {kEnd, kCtrlLeft, kCtrlLeft, 'X', kEnter}, 13, "one Xtwo  three", 0},
        {"one two  three", {kHome, kCtrlRight, 'X', kEnter}, 13, "one Xtwo  three", 0},
        {"one two  three", {kHome, kCtrlRight, kCtrlRight, 'X', kEnter}, 13, "one two  Xthree", 0},
        {"one", {kCtrlRight, kHome, kCtrlLeft, kEnter}, 13, "one", 2},
        {" abc", {kCtrlLeft, 'X', kEnter}, 13, "X abc", 0}, // the word search stops at 0
        {"abc", {0x3B00, kEnter}, 13, "abc", 0},
        {"", {kEsc}, 27, "", 0},
    };
    for (const Case& c : cases) {
        Edit e = edit(c.initial, c.keys);
        EXPECT_EQ(e.result, c.result) << c.initial << " -> " << c.text;
        EXPECT_EQ(e.text, c.text) << c.initial;
        EXPECT_EQ(e.beeps, c.beeps) << c.initial << " -> " << c.text;
    }
}

TEST(EditLine, OverwriteModeAndItsCursor) {
    start_ui();
    uint16_t shape = get_cursor_shape();
    // Ins switches to overwriting, so X and Y turn "abc" into "XYc". Z at the end has nothing to
    // replace and extends it to "XYcZ". The second Ins restores inserting, and W goes in front:
    // "WXYcZ".
    push_keys({kHome, kIns, 'X', 'Y', kEnd, 'Z', kIns, kHome, 'W', kEnter});
    char buffer[64] = "abc";
    EXPECT_EQ(edit_line(10, 20, 255, ' ', buffer, kClassAny, 0xF0, 10), 13);
    EXPECT_STREQ(buffer, "WXYcZ");
    EXPECT_TRUE(edit_insert_mode());
    EXPECT_EQ(get_cursor_shape(), shape); // given back on return
    // Block while inserting, underline while overwriting.
    EXPECT_EQ(key_waits()[0].cursor_shape, 0x0007);
    // Wait 2 follows Home and the first Ins; wait 7 follows the second Ins.
    EXPECT_EQ(key_waits()[2].cursor_shape, 0x0607);
    EXPECT_EQ(key_waits()[7].cursor_shape, 0x0007);
}

TEST(EditLine, CharacterClasses) {
    struct Case {
        int char_class;
        uint8_t ch;
        bool accepted;
    };
    // The codes 8, 13 and 27 pass even in the digit, letter and hex classes, so Backspace, Enter
    // and Esc keep working there. Tab and 0x01 are refused even by kClassAny.
    const Case cases[] = {
        {kClassAny, 'a', true},      {kClassAny, 0x82, true},   {kClassAny, '\t', false},
        {kClassAny, 0x01, false},    {kClassDigits, '7', true}, {kClassDigits, 'a', false},
        {kClassDigits, 0xB0, false}, {kClassPath, ':', true},   {kClassPath, '\\', true},
        {kClassPath, '~', false},    {kClassPath, ' ', false},  {kClassPath, '`', true},
        {kClassAlnum, 'Z', true},    {kClassAlnum, '-', false}, {kClassLetters, 'q', true},
        {kClassLetters, '1', false}, {kClassHex, 'f', true},    {kClassHex, 'G', false},
        {kClassDir, ':', false},     {kClassDir, '{', true},    {kClassDir, 0x82, false},
        {kClassLetters, 8, true},    {kClassDigits, 13, true},  {kClassHex, 27, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(char_class_accepts(c.char_class, c.ch), c.accepted) << c.char_class << " " << int(c.ch);
    }
    // A refused character beeps and changes nothing.
    Edit e = edit("12", typed("3a4") + std::vector<uint16_t>{kEnter}, kClassDigits);
    // "12" takes the 3, refuses the 'a' and takes the 4.
    EXPECT_EQ(e.text, "1234");
    EXPECT_EQ(e.beeps, 1u);
}

// With a maximum of 17 the final 8 is refused with a beep. Backspace then removes the 7, and the 9
// takes its place as the seventeenth character.
TEST(EditLine, TheEighteenthDigitBeeps) {
    Edit e = edit("", typed("123456789012345678") + std::vector<uint16_t>{kBackspace, '9', kEnter},
                  kClassDigits, 17);
    EXPECT_EQ(e.text, "12345678901234569");
    EXPECT_EQ(e.beeps, 1u);
    // Overwriting at the maximum beeps too.
    e = edit("12", {kIns, kHome, 'x', kIns, kEnter}, kClassAny, 2);
    // Replacing the 1 would leave the length at 2, yet a full field refuses the character all the
    // same.
    EXPECT_EQ(e.text, "12");
    EXPECT_EQ(e.beeps, 1u);
}

TEST(InputField, PromptBoxGeometry) {
    start_ui();
    char prompt[128];
    std::memset(prompt, 'p', 100);
    prompt[100] = 0;
    set_box_centre(input_box, 10, 40);
    push_text("ok");
    push_keys({kEnter});
    char buffer[256] = "";
    EXPECT_EQ(input_field(prompt, buffer, 255, kClassAny), 13);
    EXPECT_STREQ(buffer, "ok");
    // The title is cut in the caller's own array, from 100 characters to 72, so the prompt must be
    // writable.
    EXPECT_EQ(std::strlen(prompt), 72u);
    const KeyWait& w = key_waits()[0];
    // Inside from column 3 to 75 on row 11; the border one outside; the title across the top border.
    EXPECT_EQ(w.rows[11][2], '\xBA');
    EXPECT_EQ(w.rows[11][76], '\xBA');
    EXPECT_EQ(w.rows[10].substr(3, 72), std::string(72, 'p'));
    EXPECT_EQ(static_cast<uint8_t>(w.attrs[11][5]), 0xF0);  // the field, from left + 2
    EXPECT_EQ(static_cast<uint8_t>(w.attrs[11][73]), 0xF0); // to right - 2
    EXPECT_EQ(static_cast<uint8_t>(w.attrs[11][74]), 0x2F);
    // The box is gone from the save stack and its text is emptied, ready for the next use.
    EXPECT_EQ(scr_depth(), 0);
    EXPECT_EQ(box_line_count(input_box), 0);
}

TEST(InputField, RowAndColumnLimits) {
    struct Case {
        int centre_row, centre_col;
        const char* initial;
        int row, left, right;
    };
    // The field's row is the centre row plus 1, held between 4 and 22. The right edge is 40
    // columns from the left, or 50 for the fifty-character text. The left edge is the centre less
    // 30, moved to stay within columns 3 and 75: centre 70 would give 40 to 80 and becomes 35 to
    // 75.
    const Case cases[] = {
        {0, 40, "", 4, 10, 50},
        {24, 40, "", 22, 10, 50},
        {10, 0, "", 11, 3, 43},
        {10, 70, "", 11, 35, 75},
        {10, 40, "01234567890123456789012345678901234567890123456789", 11, 10, 60},
    };
    for (const Case& c : cases) {
        start_ui();
        set_box_centre(input_box, c.centre_row, c.centre_col);
        // Two for the row with initial text, where the first Esc merely clears the field.
        push_keys({kEsc, kEsc});
        char prompt[] = "Name:";
        char buffer[256];
        std::strcpy(buffer, c.initial);
        EXPECT_EQ(input_field(prompt, buffer, 255, kClassAny), 27);
        // The window record keeps its geometry after the box has closed.
        Window* w = window_record(input_box);
        EXPECT_EQ(w->top, c.row);
        EXPECT_EQ(w->left, c.left);
        EXPECT_EQ(w->right, c.right);
    }
}
