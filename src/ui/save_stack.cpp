/*
 * Keeps copies of screen rectangles, last in first out, together with the text window, cursor and
 * attributes in force at the time. scr_push takes the copy from video memory and scr_pop writes it
 * back, so pushes and pops must be nested in the order the boxes are drawn. The entries sit in a
 * fixed array; only their cell blocks are allocated.
 */
#include "ui/save_stack.h"

#include "runtime/alloc.h"
#include "ui/prompts.h"
#include "ui/screen.h"

#include <cstdint>

namespace {

struct SavedRect {
    int top, left, bottom, right;
    uint8_t* cells;
    int16_t win_top, win_left, win_bottom, win_right;
    int cursor_row, cursor_col;
    uint16_t shape;
    uint8_t attr, attr2;
};

// Entries below depth are in use and own their cells. error keeps the last refusal even after a
// later push succeeds, so read it only after a false return.
struct SaveStack {
    SavedRect entries[kSaveStackDepth];
    int depth = 0;
    const char* error = nullptr;
};

SaveStack& stack() {
    static SaveStack s;
    return s;
}

int clip(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

bool scr_push(int top, int left, int bottom, int right) {
    SaveStack& st = stack();
    if (st.depth >= kSaveStackDepth) {
        st.error = "Not enough array storage for screen save";
        return false;
    }
    Screen& s = screen();
    // Clipping comes before the size is worked out: rows 20 to 30 are saved as 20 to 24, five
    // rows.
    top = clip(top, 0, 24);
    bottom = clip(bottom, 0, 24);
    left = clip(left, 0, 79);
    right = clip(right, 0, 79);
    SavedRect& e = st.entries[st.depth];
    int width = right >= left ? right - left + 1 : 0;
    int height = bottom >= top ? bottom - top + 1 : 0;
    uint8_t* cells = nullptr;
    // Each cell takes two bytes, character and attribute. A reversed rectangle has size 0 and is
    // refused with the same message.
    if (width * height == 0 || EMemCalloc(&cells, static_cast<uint16_t>(width * height), 2, nullptr) != 0) {
        st.error = "Not enough memory: screen.scr_push";
        return false;
    }
    e.cells = cells;
    e.top = top;
    e.left = left;
    e.bottom = bottom;
    e.right = right;
    e.win_top = s.top;
    e.win_left = s.left;
    e.win_bottom = s.bottom;
    e.win_right = s.right;
    get_cursor(e.cursor_row, e.cursor_col);
    e.shape = get_cursor_shape();
    e.attr = s.attr;
    e.attr2 = s.attr2;
    for (int r = 0; r < height; ++r) video_read(top + r, left, e.cells + r * width * 2, width);
    // Counted only once the entry is complete, so a refused push leaves the stack as it was.
    ++st.depth;
    return true;
}

const char* scr_push_error() {
    return stack().error;
}

void scr_pop() {
    SaveStack& st = stack();
    if (st.depth == 0) diag_stop("Internal Error - scr_pop");
    SavedRect& e = st.entries[--st.depth];
    int width = e.right >= e.left ? e.right - e.left + 1 : 0;
    int height = e.bottom >= e.top ? e.bottom - e.top + 1 : 0;
    // Must precede EMemFree, which releases the block being copied from.
    for (int r = 0; r < height; ++r) video_write(e.top + r, e.left, e.cells + r * width * 2, width);
    Screen& s = screen();
    set_cursor(e.cursor_row, e.cursor_col);
    set_cursor_shape(e.shape);
    s.attr = e.attr;
    s.attr2 = e.attr2;
    s.top = e.win_top;
    s.left = e.win_left;
    s.bottom = e.win_bottom;
    s.right = e.win_right;
    EMemFree(&e.cells);
}

int scr_depth() {
    return stack().depth;
}

void scr_reset() {
    SaveStack& st = stack();
    st.depth = 0;
    st.error = nullptr;
}
