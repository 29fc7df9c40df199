#include "ui/list.h"
#include "ui/save_stack.h"
#include "ui_capture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ui_keys;

namespace {

// Item texts with room for the marks, as callers keep them.
struct Items {
    char text[30][80];
    char* items[30];
    explicit Items(int n, const char* prefix = "Item ") {
        for (int i = 0; i < 30; ++i) {
            std::snprintf(text[i], sizeof text[i], "%s%d", prefix, i);
            items[i] = text[i];
        }
        (void)n;
    }
};

// The item shown on a row at a key wait ("" for a blank row) and whether it is highlighted.
std::string shown(const KeyWait& w, int row, int left, int right) {
    std::string s = w.rows[row].substr(static_cast<size_t>(left), static_cast<size_t>(right - left + 1));
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? "" : s.substr(2, end - 1);
}

uint8_t screen_attr_at(const KeyWait& w, int row) {
    return static_cast<uint8_t>(w.attrs[row][12]);
}

} // namespace

TEST(List, ShortListInATallArea) {
    start_ui();
    Items it(3);
    push_keys({kEnd, kEnter});
    EXPECT_EQ(list_choose(it.items, 5, 20, 10, 50, 2, 0, 0), 2);
    const KeyWait& first = key_waits()[0];
    EXPECT_EQ(shown(first, 5, 20, 50), "Item 0");
    EXPECT_EQ(shown(first, 7, 20, 50), "Item 2");
    EXPECT_EQ(shown(first, 8, 20, 50), "");
    EXPECT_EQ(first.rows[4].substr(19, 33), std::string(33, '\xDC')); // the block frame
    EXPECT_EQ(first.rows[11].substr(19, 33), std::string(33, '\xDF'));
    const KeyWait& after_end = key_waits()[1];
    EXPECT_EQ(shown(after_end, 5, 20, 50), "Item 0"); // first stays 0
    EXPECT_EQ(after_end.rows[7].substr(22, 6), "Item 2");
    EXPECT_EQ(static_cast<uint8_t>(after_end.attrs[7][22]), 0xF0);
    EXPECT_EQ(static_cast<uint8_t>(after_end.attrs[5][22]), 0x0F);
    EXPECT_EQ(static_cast<uint8_t>(after_end.attrs[9][22]), 0x0F); // blank rows too
    EXPECT_EQ(scr_depth(), 0);
}

TEST(List, MovementAndClamping) {
    struct Case {
        int last, preselected;
        std::vector<uint16_t> keys;
        int result, top_item; // the chosen index and the item on the top row at the end
    };
    const Case cases[] = {
        {19, 15, {}, 15, 5},      // preselected beyond the span
        {11, 0, {kUp}, 0, 0},     // no wrap at the top
        {11, 11, {kDown}, 11, 1}, // nor at the bottom
        {11, 0, {kPgDn}, 10, 1},  // PgDn with span 10
        {11, 11, {kPgUp}, 1, 0},
        {11, 5, {'g'}, 0, 0},                   // G is Home's scan code
        {11, 0, {'o'}, 11, 1},                  // O is End's
        {11, 0, {'p', 'P', '2', 0x0418}, 4, 0}, // P is Down; 2 and Ctrl+X too
        {11, 5, {'h', '8'}, 3, 0},
        {11, 0, {'3'}, 10, 1},                // the digits of the number pad
        {11, 0, {' ', '+', '-'}, 3, 0},       // marks do nothing outside check-box mode but move down
        {11, 0, {'x', kRight, 0x3B00}, 0, 0}, // other keys do nothing
    };
    for (const Case& c : cases) {
        start_ui();
        Items it(c.last + 1);
        for (uint16_t k : c.keys) bios_push_key(k);
        bios_push_key(kEnter);
        EXPECT_EQ(list_choose(it.items, 5, 10, 15, 60, c.last, c.preselected, 0), c.result);
        const KeyWait& last_wait = key_waits().back();
        EXPECT_EQ(shown(last_wait, 5, 10, 60), "Item " + std::to_string(c.top_item));
        int sel_row = 5 + c.result - c.top_item;
        EXPECT_EQ(screen_attr_at(last_wait, sel_row), 0xF0);
    }
}

TEST(List, EscAndEmptyList) {
    start_ui();
    Items it(3);
    push_keys({kDown, kEsc});
    EXPECT_EQ(list_choose(it.items, 5, 10, 10, 40, 2, 0, 0), -1);
    EXPECT_EQ(list_choose(it.items, 5, 10, 10, 40, -1, 0, 0), -1);
    EXPECT_TRUE(key_waits().size() == 2u);
}

TEST(List, CheckBoxMarks) {
    start_ui();
    Items it(4, "Option ");
    list_marks_clear();
    list_mark_set(1, 1);
    push_keys({' ', kEnter});
    // right - left = 40: the mark fills columns right - 4 to right - 1
    EXPECT_EQ(list_choose(it.items, 5, 20, 12, 60, 3, 0, 1), 1);
    const KeyWait& first = key_waits()[0];
    EXPECT_EQ(first.rows[5].substr(56, 4), " NO ");
    EXPECT_EQ(first.rows[6].substr(56, 4), " YES");
    EXPECT_EQ(first.rows[5].substr(22, 8), "Option 0");
    EXPECT_EQ(first.rows[5][60], ' ');
    EXPECT_EQ(key_waits()[1].rows[5].substr(56, 4), " YES"); // space switched item 0
    EXPECT_TRUE(list_mark_get(0));
    EXPECT_TRUE(list_mark_get(1));
    EXPECT_FALSE(list_mark_get(2));
    EXPECT_STREQ(it.items[0], "Option 0"); // the texts come back without padding and mark
    EXPECT_STREQ(it.items[3], "Option 3");
}

TEST(List, CheckBoxBulkOperations) {
    struct Case {
        std::vector<uint16_t> keys;
        std::vector<int> marks; // of items 0-3 at the end
    };
    const Case cases[] = {
        {{'t'}, {1, 1, 1, 1}},           {{'Y'}, {1, 1, 1, 1}},
        {{'t', 'n'}, {0, 0, 0, 0}},      {{'T', 'u'}, {0, 0, 0, 0}},
        {{'s'}, {1, 0, 1, 1}},           {{kDel}, {1, 0, 1, 1}}, // Del is S
        {{'+', '+', '-'}, {1, 1, 0, 0}}, {{'*', kUp, kDown, '*'}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        start_ui();
        Items it(4);
        list_marks_clear();
        list_mark_set(1, 1);
        for (uint16_t k : c.keys) bios_push_key(k);
        bios_push_key(kEnter);
        list_choose(it.items, 5, 20, 12, 60, 3, 0, 1);
        std::vector<int> marks;
        for (int i = 0; i < 4; ++i) marks.push_back(list_mark_get(i));
        EXPECT_EQ(marks, c.marks);
        // every row shows its mark after a bulk operation
        const KeyWait& last_wait = key_waits().back();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(last_wait.rows[5 + i].substr(56, 4), c.marks[i] ? " YES" : " NO ");
        }
    }
}

TEST(List, BulkSettingReachesTheWholeSetAndSwitchingOnlyTheItems) {
    start_ui();
    Items it(4);
    list_marks_clear();
    push_keys({'t', kEnter});
    list_choose(it.items, 5, 20, 12, 60, 3, 0, 1);
    EXPECT_EQ(list_mark_get(3999), 1);
    list_marks_clear();
    push_keys({'s', kEnter});
    list_choose(it.items, 5, 20, 12, 60, 3, 0, 1);
    EXPECT_EQ(list_mark_get(3), 1);
    EXPECT_EQ(list_mark_get(4), 0);
}
