/*
 * Edits one line of text in the caller's buffer, in a field that may be narrower than the text.
 * One Editor holds the state of an edit: the loop in edit_line redraws, places the cursor, reads a
 * key and lets a helper change text, length and cursor, and the next redraw adjusts the scroll. A
 * key without a character takes two reads, 0 and then its scan code. input_field sizes and shows
 * the input box, runs the loop inside it and takes the box down. The insert mode outlives an edit.
 */
#include "ui/edit_line.h"

#include "platform/bios/video.h"
#include "runtime/check_mode.h"
#include "ui/key_reader.h"
#include "ui/save_stack.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstring>

namespace {

constexpr int kEnter = 13, kEsc = 27, kBackspace = 8;
constexpr uint8_t kLeftMarker = 0x11, kRightMarker = 0x10;

bool g_insert = true;

bool is_letter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}
bool is_word(uint8_t c) {
    return is_letter(c) || is_digit(c);
}

// scroll is the index of the first character shown, so the character at index i stands in column
// start + i - scroll. The cursor runs from 0 to length, where length is the place after the last
// character.
struct Editor {
    int row, start, width, max;
    char fill;
    char* text;
    int length, cursor, scroll;
    bool left_marker, right_marker;
    uint8_t attr, marker_attr;
};

void beep() {
    bios_beep();
}

// The scroll is settled first, because both markers and the visible slice depend on it. A marker
// cell, just outside the field, is written only when its state changes.
void draw(Editor& e) {
    if (e.cursor > e.scroll + e.width - 1) e.scroll = e.cursor - e.width;
    if (e.cursor < e.scroll) e.scroll = e.cursor;
    bool left = e.scroll > 0;
    if (left != e.left_marker) {
        put_cell(e.row, e.start - 1, left ? kLeftMarker : ' ', left ? e.marker_attr : e.attr);
        e.left_marker = left;
    }
    bool right = e.length > e.scroll + e.width;
    if (right != e.right_marker) {
        put_cell(e.row, e.start + e.width, right ? kRightMarker : ' ', right ? e.marker_attr : e.attr);
        e.right_marker = right;
    }
    char visible[kVideoCols + 1];
    int n = e.length - e.scroll;
    if (n > e.width) n = e.width;
    if (n > kVideoCols) n = kVideoCols;
    if (n < 0) n = 0;
    std::memcpy(visible, e.text + e.scroll, static_cast<size_t>(n));
    visible[n] = 0;
    write_at(e.row, e.start, visible, e.attr);
}

// The cell after the end of the text, as far as the field goes, gets the fill character.
void blank_after_end(const Editor& e) {
    int col = e.start + e.length - e.scroll;
    if (col > e.start + e.width - 1) col = e.start + e.width - 1;
    if (col >= e.start) put_cell(e.row, col, static_cast<uint8_t>(e.fill), e.attr);
}

void begin(Editor& e) {
    e.length = static_cast<int>(std::strlen(e.text));
    e.cursor = e.length > e.width ? 0 : e.length;
    // An initial text over max is cut in the caller's buffer. With max 8 and width 20, a text of
    // 12 first puts the cursor at 12, then pulls it back to 8.
    if (e.length > e.max) {
        e.length = e.max;
        e.text[e.max] = 0;
        if (e.cursor > e.length) e.cursor = e.length;
    }
    e.scroll = 0;
    e.left_marker = e.right_marker = false;
    hide_cursor();
    for (int c = e.length; c < e.width; ++c)
        put_cell(e.row, e.start + c, static_cast<uint8_t>(e.fill), e.attr);
    if (e.length > 0) draw(e);
    if (g_insert)
        block_cursor();
    else
        normal_cursor();
}

void word_left(Editor& e) {
    if (e.cursor == 0) {
        beep();
        return;
    }
    // Separators left of the cursor are skipped, then the word, up to the separator before it,
    // hence the + 1. In "ab cd" with the cursor at 5, i runs from 4 to 2 and the cursor lands on
    // 3.
    int i = e.cursor - 1;
    while (i > 0 && !is_word(static_cast<uint8_t>(e.text[i]))) --i;
    while (i > 0 && is_word(static_cast<uint8_t>(e.text[i]))) --i;
    e.cursor = i == 0 ? 0 : i + 1;
}

void word_right(Editor& e) {
    if (e.cursor >= e.length) {
        beep();
        return;
    }
    int i = e.cursor + 1;
    while (i < e.length && is_word(static_cast<uint8_t>(e.text[i]))) ++i;
    while (i < e.length && !is_word(static_cast<uint8_t>(e.text[i]))) ++i;
    e.cursor = i;
}

// A key without a character; true when it ends the edit.
bool scan_key(Editor& e, int scan) {
    switch (scan) {
    case 71:
    case 119: e.cursor = 0; break;
    case 72:
    case 80: return true;
    case 75:
        if (e.cursor == 0)
            beep();
        else
            --e.cursor;
        break;
    case 77:
        if (e.cursor >= e.length)
            beep();
        else
            ++e.cursor;
        break;
    case 79:
    case 117: e.cursor = e.length; break;
    case 82:
        g_insert = !g_insert;
        if (g_insert)
            block_cursor();
        else
            normal_cursor();
        break;
    case 83:
        if (e.cursor >= e.length) {
            beep();
            break;
        }
        // The count takes in the closing NUL: deleting at 1 in "abcd" moves three bytes, "cd" and
        // the NUL.
        std::memmove(e.text + e.cursor, e.text + e.cursor + 1, static_cast<size_t>(e.length - e.cursor));
        --e.length;
        blank_after_end(e);
        break;
    case 115: word_left(e); break;
    case 116: word_right(e); break;
    default: break;
    }
    return false;
}

// Needs length below max, which edit_line checks first. Insert mode shifts the tail without its
// NUL, which is written anew below; overwrite mode lengthens the text only at its end.
void type(Editor& e, char c) {
    if (g_insert) {
        std::memmove(e.text + e.cursor + 1, e.text + e.cursor, static_cast<size_t>(e.length - e.cursor));
        ++e.length;
    } else if (e.cursor == e.length) {
        ++e.length;
    }
    e.text[e.cursor++] = c;
    e.text[e.length] = 0;
}

} // namespace

bool edit_insert_mode() {
    return g_insert;
}

bool char_class_accepts(int char_class, uint8_t c) {
    if (c == kBackspace || c == kEnter || c == kEsc) return true;
    if (char_class == kClassAny) return c >= 0x20 && c != 0x7F;
    if (c >= 128) return false;
    switch (char_class) {
    case kClassDigits: return is_digit(c);
    // strchr also finds the string's closing NUL, so c is tested for zero first.
    case kClassPath: return is_word(c) || (c && std::strchr(":$&#@!%'`()-{}_/\\.", c));
    case kClassAlnum: return is_word(c);
    case kClassLetters: return is_letter(c);
    case kClassHex: return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    case kClassDir: return is_word(c) || (c && std::strchr("$&#@!%'`()-{}_/\\.", c));
    default: return false;
    }
}

int edit_line(int row, int column, int max_length, char fill, char* buffer, int char_class, uint8_t attr,
              int width) {
    uint16_t shape = get_cursor_shape();
    Editor e{};
    e.row = row;
    e.start = column + 1;
    e.width = width < 1 ? 1 : width;
    e.max = max_length;
    e.fill = fill;
    e.text = buffer;
    e.attr = attr;
    // Keeps the background and takes the same colour, brightened, as foreground: 0x1F gives 0x10 +
    // 9 = 0x19.
    e.marker_attr = static_cast<uint8_t>((attr & 0xF0) + ((attr >> 4) | 8));
    begin(e);
    for (;;) {
        draw(e);
        set_cursor(e.row, e.start + e.cursor - e.scroll);
        int key = get_key();
        if (key == 0) {
            int scan = get_key();
            if (scan_key(e, scan)) {
                e.text[e.length] = 0;
                set_cursor_shape(shape);
                return scan;
            }
            continue;
        }
        uint8_t c = static_cast<uint8_t>(key);
        if (c == kEnter) {
            e.text[e.length] = 0;
            set_cursor_shape(shape);
            return kEnter;
        }
        if (c == kEsc) {
            // Esc on a text only empties the field and starts over, so 27 is returned with an
            // empty buffer.
            if (e.length == 0) {
                set_cursor_shape(shape);
                return kEsc;
            }
            e.text[0] = 0;
            begin(e);
            continue;
        }
        if (!char_class_accepts(char_class, c)) {
            beep();
        } else if (e.length >= e.max && c != kBackspace) {
            beep();
        } else if (c == kBackspace) {
            if (e.cursor == 0) {
                beep();
                continue;
            }
            std::memmove(e.text + e.cursor - 1, e.text + e.cursor,
                         static_cast<size_t>(e.length - e.cursor + 1));
            --e.cursor;
            --e.length;
            blank_after_end(e);
        } else {
            type(e, static_cast<char>(c));
        }
    }
}

int input_field(char* prompt, char* buffer, int max_length, int char_class) {
    Window* box = window_record(input_box);
    if (!box) return kEsc;
    if (check_state.active) return 13; // a check asks nothing: the field keeps its text
    if (std::strlen(prompt) > 72) prompt[72] = 0;
    int w = 40;
    int prompt_length = static_cast<int>(std::strlen(prompt));
    if (prompt_length > w) w = prompt_length;
    int text_length = static_cast<int>(std::strlen(buffer));
    if (text_length > w) w = text_length > 72 ? 72 : text_length;

    int row = box->centre_row;
    row = (row > 21 ? 21 : row < 3 ? 3 : row) + 1;
    int left = box->centre_col - 30;
    if (left < 3) left = 3;
    int right = left + w;
    // A box past column 75 is moved left, never beyond 3: with left 20 and w 60, right would be
    // 80, so the box runs from 15 to 75.
    if (right > 75) {
        right = 75;
        left = 75 - w < 3 ? 3 : 75 - w;
    }
    box->top = box->bottom = static_cast<int16_t>(row);
    box->left = static_cast<int16_t>(left);
    box->right = static_cast<int16_t>(right);
    set_box_title(input_box, prompt);
    box->flags = static_cast<uint8_t>((box->flags & ~kBoxAutoSize) | kBoxShown);
    put_window(input_box);

    // The width leaves a cell on each side for the markers: with left 10 and right 50 the text has
    // columns 12 to 48, the markers 11 and 49.
    int key = edit_line(row, left + 1, max_length, ' ', buffer, char_class, box->highlight, right - left - 3);

    box->flags &= static_cast<uint8_t>(~kBoxShown);
    clear_box(input_box);
    scr_pop();
    return key & 0xFF;
}
