/*
 * Shows a scrolling list in a box and returns the index chosen, or -1, with optional YES/NO marks
 * on the items. list_choose turns each key into an Action, lets it move first and selected freely,
 * and has clamp bring both back into range before rows are drawn. The marks live in one bitmap
 * shared by all lists and kept between calls, so changes stay even when the list is abandoned. In
 * a checkbox list they are also written into the caller's item texts, and stripped again at the
 * end.
 */
#include "ui/list.h"

#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "ui/key_reader.h"
#include "ui/prompts.h"
#include "ui/save_stack.h"
#include "ui/screen.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kMarkBytes = 500; // 4,000 items
constexpr uint8_t kNormal = 0x0F, kHighlight = 0xF0;
constexpr const char* kYes = " YES";
constexpr const char* kNo = " NO ";

uint8_t* g_marks = nullptr;

uint8_t* marks() {
    // Allocated on first use, so the bitmap is reached through this function; after list_reset the
    // next access allocates a new one.
    if (!g_marks) EMemCalloc(&g_marks, 1, kMarkBytes, "list");
    return g_marks;
}

bool valid_mark(int index) {
    return index >= 0 && index < kMarkBytes * 8;
}

uint8_t mask_of(int index) {
    // Items are packed from the top bit down: item 10 is in byte 1 under the mask 128 >> 2 = 32.
    return static_cast<uint8_t>(128 >> (index % 8));
}

enum class Action {
    None,
    First,
    Up,
    PageUp,
    Last,
    Down,
    PageDown,
    Switch,
    Set,
    Clear,
    ClearAll,
    SwitchAll,
    SetAll,
    Choose,
    Abandon
};

// The value is the key's character, upper-cased, or the scan code of a key without one; so letters and
// scan codes share the table (G is Home, Del is S).
Action action_of(int value) {
    // Control characters and digits stand beside the cursor keys, the digits by their place on the
    // keypad: 56 is the digit 8, 72 the scan code of Up.
    switch (value) {
    case 1:
    case 55:
    case 71: return Action::First;
    case 5:
    case 19:
    case 56:
    case 72: return Action::Up;
    case 18:
    case 23:
    case 57:
    case 73: return Action::PageUp;
    case 6:
    case 49:
    case 79: return Action::Last;
    case 4:
    case 24:
    case 50:
    case 80: return Action::Down;
    case 3:
    case 26:
    case 51:
    case 81: return Action::PageDown;
    case 32:
    case 42: return Action::Switch;
    case 43: return Action::Set;
    case 45: return Action::Clear;
    case 78:
    case 85: return Action::ClearAll;
    case 83: return Action::SwitchAll;
    case 84:
    case 89: return Action::SetAll;
    case 13: return Action::Choose;
    case 27: return Action::Abandon;
    default: return Action::None;
    }
}

// first is the item in the top row, last the index of the last item, and span the number of rows
// less one. After clamp, selected lies between first and first + span and is at most last.
struct ListRun {
    char** items;
    int top, left, bottom, right, last;
    bool checkbox;
    int span, first, selected;
};

// The mark goes over the padded text so that it fills columns right - 4 to right - 1 on screen.
void write_mark(const ListRun& l, int index) {
    // Text position i is drawn at column left + 2 + i: with left 10 and right 40 the mark takes
    // positions 24 to 27, columns 36 to 39. The padding writes up to text[w], so each item's
    // buffer must hold right - left + 1 characters, and longer text is cut.
    int w = l.right - l.left;
    if (w < 6) return;
    char* text = l.items[index];
    size_t n = std::strlen(text);
    for (size_t i = n; i < static_cast<size_t>(w); ++i) text[i] = ' ';
    text[w] = 0;
    std::memcpy(text + w - 6, list_mark_get(index) ? kYes : kNo, 4);
    text[w - 2] = 0;
}

void strip_mark(const ListRun& l, int index) {
    int w = l.right - l.left;
    if (w < 6) return;
    char* text = l.items[index];
    int end = w - 6;
    while (end > 0 && text[end - 1] == ' ') --end;
    text[end] = 0;
}

void draw_row(const ListRun& l, int r) {
    char line[81];
    int width = l.right - l.left + 1;
    if (width > 80) width = 80;
    int index = l.first + r;
    // Blanking the row first wipes what it showed before and leaves the rows below a short list
    // empty.
    std::memset(line, ' ', sizeof line);
    if (index <= l.last) {
        const char* text = l.items[index];
        size_t n = std::strlen(text);
        for (size_t i = 0; i < n && static_cast<int>(i) + 2 < width; ++i) line[i + 2] = text[i];
    }
    line[width] = 0;
    write_at(l.top + r, l.left, line, index == l.selected && index <= l.last ? kHighlight : kNormal);
}

void draw_all(const ListRun& l) {
    for (int r = 0; r <= l.span; ++r) draw_row(l, r);
}

void clamp(ListRun& l) {
    // first is settled before selected, which is then held to the window it opens. With last 3 and
    // span 9, first goes to -6 and then to 0, and the final test keeps selected off the empty
    // rows.
    if (l.first > l.last - l.span) l.first = l.last - l.span;
    if (l.first < 0) l.first = 0;
    if (l.selected < l.first) l.selected = l.first;
    if (l.selected > l.first + l.span) l.selected = l.first + l.span;
    if (l.selected > l.last) l.selected = l.last;
}

void one_down(ListRun& l) {
    // May step past the last item; the clamp after each key takes that back.
    if (l.selected == l.first + l.span) ++l.first;
    ++l.selected;
}

} // namespace

int list_mark_get(int index) {
    return valid_mark(index) && (marks()[index / 8] & mask_of(index)) ? 1 : 0;
}

int list_mark_set(int index, int on) {
    if (!valid_mark(index)) return 0;
    if (on)
        marks()[index / 8] |= mask_of(index);
    else
        marks()[index / 8] &= static_cast<uint8_t>(~mask_of(index));
    return list_mark_get(index);
}

void list_reset() {
    g_marks = nullptr;
}

void list_marks_clear() {
    std::memset(marks(), 0, kMarkBytes);
}

int list_choose(char** items, int top, int left, int bottom, int right, int last, int preselected,
                int checkbox) {
    if (last < 0) return -1;
    if (check_state.active) return preselected; // a check asks nothing
    if (!scr_push(top - 1, left - 1, bottom + 1, right + 1)) diag_stop(scr_push_error());
    hide_cursor();
    ListRun l{items, top, left, bottom, right, last, checkbox != 0, bottom - top, 0, preselected};
    // A preselected item beyond the first window starts in the bottom row: span 9 and item 15 give
    // first 6.
    l.first = l.selected > l.span ? l.selected - l.span : 0;
    clamp(l);

    draw_box(top - 1, left - 1, bottom + 1, right + 1, 4, screen().attr);
    if (l.checkbox) {
        for (int i = 0; i <= last; ++i) write_mark(l, i);
    }
    draw_all(l);

    Action action = Action::None;
    while (action != Action::Choose && action != Action::Abandon) {
        int value = get_key();
        if (value == 0) value = get_key();
        if (value >= 'a' && value <= 'z') value -= 32;
        action = action_of(value);
        int old_first = l.first, old_selected = l.selected;
        bool everything = false;
        switch (action) {
        case Action::First: l.first = l.selected = 0; break;
        case Action::Up:
            if (l.selected == l.first) --l.first;
            --l.selected;
            break;
        case Action::PageUp:
            // A page is one row less than the window, so the old top row is still in view at the
            // bottom.
            l.selected -= l.span;
            l.first -= l.span;
            break;
        case Action::Last:
            l.selected = last;
            l.first = last - l.span;
            break;
        case Action::Down: one_down(l); break;
        case Action::PageDown:
            l.selected += l.span;
            l.first += l.span;
            break;
        case Action::Switch:
        case Action::Set:
        case Action::Clear:
            if (l.checkbox) {
                int on = action == Action::Switch ? !list_mark_get(l.selected) : action == Action::Set;
                list_mark_set(l.selected, on);
                write_mark(l, l.selected);
            }
            // Moves on after marking, so that a repeated key works its way down the list; without
            // checkboxes these keys only move.
            one_down(l);
            break;
        case Action::ClearAll:
        case Action::SwitchAll:
        case Action::SetAll:
            if (!l.checkbox) break;
            if (action == Action::SwitchAll) {
                for (int i = 0; i <= last; ++i) list_mark_set(i, !list_mark_get(i));
            } else {
                std::memset(marks(), action == Action::SetAll ? 0xFF : 0, kMarkBytes);
            }
            for (int i = 0; i <= last; ++i) write_mark(l, i);
            everything = true;
            break;
        default: break;
        }
        clamp(l);
        if (everything || l.first != old_first) {
            draw_all(l);
        } else {
            // The window has not moved, so two rows are enough: the old one loses its highlight
            // and shows a changed mark, the new one is highlighted.
            draw_row(l, old_selected - l.first);
            draw_row(l, l.selected - l.first);
        }
    }

    if (l.checkbox) {
        for (int i = 0; i <= last; ++i) strip_mark(l, i);
    }
    scr_pop();
    return action == Action::Choose ? l.selected : -1;
}
