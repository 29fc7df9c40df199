/*
 * Keeps the message boxes and draws them. set_window hands out a slot, wputs collects lines in its
 * record, and put_window works out the size, saves the screen beneath and draws shadow, inside,
 * frame, title and lines in that order. Slot 0 has no record, and its text goes straight to the
 * screen. The records own copies of their titles and lines, and all of them hang on one table that
 * windows_reset replaces. After put_window the shared text window, attributes and cursor shape are
 * those of the box.
 */
#include "ui/window.h"

#include "runtime/alloc.h"
#include "runtime/fatal.h"
#include "ui/prompts.h"
#include "ui/save_stack.h"
#include "ui/screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

int error_box, notice_box, question_box, retry_box, pause_box, input_box, file_box;

namespace {

struct WindowTable {
    Window** slots = nullptr; // kWindowSlots records; slot 0 (the screen) has none
    int used = 0;             // the last slot handed out
};

WindowTable& table() {
    static WindowTable t;
    return t;
}

// No terminator is written: the extra byte relies on EMemCalloc handing out zeroed memory.
char* copy_text(const char* text, size_t length, const char* tag) {
    char* copy = nullptr;
    EMemCalloc(&copy, 1, static_cast<uint16_t>(length + 1), tag);
    std::memcpy(copy, text, length);
    return copy;
}

void free_lines(Window& w) {
    for (char*& line : w.lines) {
        if (line) EMemFree(&line);
    }
    w.line_count = 0;
}

// Boxes that size themselves store a copy of the line. The others keep a count that stops at 255,
// where the byte would wrap to 0.
void add_line(Window& w, const char* text, size_t length) {
    if (!(w.flags & kBoxAutoSize)) {
        // Sized by its user: it only counts.
        if (w.line_count < 255) ++w.line_count;
        return;
    }
    if (w.line_count >= kBoxLines) return; // more than a box can ever show
    w.lines[w.line_count++] = copy_text(text, length, "wputs: Allocating space for formatted string");
}

// Tabs become spaces up to the next tab column, counted from the start of the text; with_returns puts
// a carriage return after each line feed (not counted as a column).
std::string expand_tabs(const char* text, bool with_returns) {
    const size_t length = std::strlen(text);
    // Most text has neither: it is taken whole.
    if (!std::memchr(text, '\t', length) && !(with_returns && std::memchr(text, '\n', length)))
        return std::string(text, length);
    std::string out;
    // Added carriage returns take up no column, so they are subtracted from the length to get the
    // position.
    size_t returns = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '\t') {
            out += *p;
            if (with_returns && *p == '\n') {
                out += '\r';
                ++returns;
            }
            continue;
        }
        int pos = static_cast<int>(out.size() - returns);
        int stop = tab_stop(pos);
        // "ab" and a tab stand at 2 with the stop at 7, which gives 5 spaces. From position 79 on
        // tab_stop returns 0 and the tab adds nothing.
        if (stop > pos) out.append(static_cast<size_t>(stop - pos), ' ');
    }
    return out;
}

} // namespace

// Null for the screen, for a number out of range and for a slot not handed out yet. The functions
// below turn that into doing nothing or returning 0 or null.
Window* window_record(int slot) {
    if (slot <= 0 || slot >= kWindowSlots || !table().slots) return nullptr;
    return table().slots[slot];
}

void windows_reset() {
    WindowTable& t = table();
    EMemCalloc(&t.slots, kWindowSlots, sizeof(Window*), "vinit");
    t.used = 0;
}

int set_window(int centre_row, int centre_col, uint8_t attr, int border_style, bool shadow,
               const char* title) {
    WindowTable& t = table();
    // Slot 0 is never handed out, so 9 boxes fit; the tenth request stops the program.
    if (t.used + 1 >= kWindowSlots) diag_stop("Diagnostic Error: too many windows, set_window");
    if (!t.slots) windows_reset();
    int slot = ++t.used;
    EMemCalloc(&t.slots[slot], 1, sizeof(Window), "Not enough memory: screen.set_window");
    Window& w = *t.slots[slot];
    // Zeroed memory is not enough: highlight, cursor_shape and border_style have defaults other
    // than 0.
    w = Window{};
    w.top = w.bottom = w.centre_row = static_cast<int16_t>(centre_row);
    w.left = w.right = w.centre_col = static_cast<int16_t>(centre_col);
    w.flags = static_cast<uint8_t>(kBoxAutoSize | (shadow ? kBoxShadow : 0));
    w.attr = attr;
    w.border_style = static_cast<uint16_t>(border_style);
    if (title) w.title = copy_text(title, std::strlen(title), "Not enough memory: screen.set_window 2");
    return slot;
}

void wputs(int slot, const char* format, ...) {
    char text[500];
    if (!format) {
        text[0] = 0;
    } else {
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        // vsnprintf returns the length the full text needs, so anything above 499 characters plus
        // terminator shows up here instead of being cut silently.
        if (n < 0 || n > 499) fatal_stop("String too long");
    }
    if (slot == 0) {
        // On the screen a line feed also returns the carriage.
        std::string out = expand_tabs(text, true);
        wputc_text(out);
        return;
    }
    std::string expanded = expand_tabs(text, false);
    Window* w = window_record(slot);
    if (!w) return;
    const char* p = expanded.c_str();
    // The loop below would add nothing for an empty text, yet an empty text has to give a blank
    // line.
    if (!*p) {
        add_line(*w, p, 0);
        return;
    }
    // A line ends at a line feed or after 72 characters, even within a word. "a\n\nb" gives three
    // lines with a blank one between, while a final line feed adds none.
    while (*p) {
        size_t n = 0;
        while (p[n] && p[n] != '\n' && n < 72) ++n;
        add_line(*w, p, n);
        p += n;
        if (*p == '\n') ++p;
    }
}

void put_window(int slot) {
    Window* w = window_record(slot);
    if (!w) return;
    Screen& s = screen();
    if (w->flags & kBoxAutoSize) {
        if (w->line_count > 21) diag_stop("Diagnostic Error: unterminated array, put_window");
        int width = 0;
        for (int i = 0; i < w->line_count; ++i) {
            int n = static_cast<int>(std::strlen(w->lines[i]));
            if (n > width) width = n;
        }
        if (w->title && static_cast<int>(std::strlen(w->title)) > width)
            width = static_cast<int>(std::strlen(w->title));
        // Centre (9, 40) with 3 lines, the longest 10 wide, gives columns 35 to 46 and rows 8 to
        // 10: the text takes columns 36 to 45 with a blank on either side.
        int left = w->centre_col - width / 2;
        if (left < 1) left = 1;
        int top = w->centre_row - w->line_count / 2;
        if (top < 0) top = 0;
        int bottom = top + (w->line_count > 0 ? w->line_count - 1 : 0);
        w->top = static_cast<int16_t>(top);
        w->left = static_cast<int16_t>(left);
        w->bottom = static_cast<int16_t>(bottom);
        w->right = static_cast<int16_t>(left + width + 1);
    }
    // Keeps the frame on the screen. This also applies to boxes that were sized by their user.
    if (w->top < 2) w->top = 2;
    if (w->left < 2) w->left = 2;
    if (w->bottom > 23) w->bottom = 23;
    if (w->right > 77) w->right = 77;

    int frame = w->border_style == kNoBorder ? 0 : 1;
    bool shadow = w->flags & kBoxShadow;
    // The saved area takes in frame and shadow and must be stored before anything is drawn. A
    // failed save stops the program, except for the error box, which is drawn all the same.
    if (!scr_push(w->top - frame, w->left - frame, w->bottom + frame + (shadow ? 1 : 0),
                  w->right + frame + (shadow ? 2 : 0)) &&
        slot != error_box) {
        diag_stop(scr_push_error());
    }

    s.attr = w->attr;
    s.attr2 = w->highlight;
    set_cursor_shape(w->cursor_shape);
    set_text_window(w->top, w->left, w->bottom, w->right);
    w->flags |= kBoxShown;

    // Inside rows 10 to 12 and columns 20 to 40 put the frame at 9 to 13 and 19 to 41. The shadow
    // then covers columns 42 and 43 from row 10 down, and row 14 from column 21.
    if (shadow) draw_box(w->top - 2, w->left - 2, w->bottom + 2, w->right + 3, 5, w->attr);
    clear_window();
    if (frame) draw_box(w->top - 1, w->left - 1, w->bottom + 1, w->right + 1, w->border_style, w->attr);
    if (w->title) {
        int n = static_cast<int>(std::strlen(w->title));
        // Centred on the top border and written over it, hence after draw_box.
        write_at(w->top - 1, w->left + (w->right - w->left - n) / 2, w->title, w->attr);
    }
    int room = w->right - w->left;
    // The null test ends the loop at once for a box that only counts its lines.
    for (int i = 0; i < w->line_count && w->lines[i]; ++i) {
        char cut[80];
        std::snprintf(cut, sizeof cut, "%.*s", room, w->lines[i]);
        write_at(w->top + i, w->left + 1, cut, w->attr);
    }
}

void clear_box(int slot) {
    Window* w = window_record(slot);
    if (!w) return;
    // A shown box keeps its lines and only its picture is wiped, through the current text window,
    // which therefore has to be the one of this box. A box not shown yet loses its lines.
    if (w->flags & kBoxShown) {
        clear_window();
        w->cursor_row = w->cursor_col = 0;
        return;
    }
    free_lines(*w);
}

int box_line_count(int slot) {
    Window* w = window_record(slot);
    return w ? w->line_count : 0;
}

const char* box_line(int slot, int index) {
    Window* w = window_record(slot);
    // A box that only counts can go beyond kBoxLines, so the count alone does not keep the index
    // within the array.
    if (!w || index < 0 || index >= w->line_count || index >= kBoxLines) return nullptr;
    return w->lines[index];
}

void set_box_centre(int slot, int row, int col) {
    if (Window* w = window_record(slot)) {
        w->centre_row = static_cast<int16_t>(row);
        w->centre_col = static_cast<int16_t>(col);
    }
}

int box_centre_row(int slot) {
    Window* w = window_record(slot);
    return w ? w->centre_row : 0;
}

int box_centre_col(int slot) {
    Window* w = window_record(slot);
    return w ? w->centre_col : 0;
}

void set_box_cursor(int slot, int row, int col) {
    if (Window* w = window_record(slot)) {
        w->cursor_row = static_cast<int16_t>(row);
        w->cursor_col = static_cast<int16_t>(col);
    }
}

// A box already on the screen shows the new title, and any width it needs, at the next put_window.
void set_box_title(int slot, const char* title) {
    Window* w = window_record(slot);
    if (!w) return;
    if (w->title) EMemFree(&w->title);
    if (title) w->title = copy_text(title, std::strlen(title), "Not enough memory: screen.set_window 2");
}
