/*
 * Puts text, boxes and the cursor on the text screen by two routes: BIOS calls for the cursor,
 * scrolling and single cells, and direct writes of character and attribute pairs into video
 * memory. Running output takes its attribute and window bounds from the one record that screen()
 * hands out, so set_attr and set_text_window steer what follows. wputc decides how output wraps
 * and scrolls; wputc_text repeats those decisions on a local cursor, so a change to one has to be
 * made in the other.
 */
#include "ui/screen.h"

#include "platform/bios/bios_adapter.h"
#include "platform/bios/video.h"

#include <algorithm>
#include <cstring>

Screen& screen() {
    static Screen state;
    return state;
}

namespace {

// A cell is two bytes, character then attribute, so with 80 columns row 1, column 3 lies at offset
// 166. There is no bounds check here: callers test on_screen first.
uint8_t* cell_at(int row, int col) {
    uint8_t* ram = video_memory(screen().segment);
    if (!ram) ram = video_memory(kColourSegment);
    return ram + row * kVideoCols * 2 + col * 2;
}

// The CGA shows snow when its memory is touched outside the vertical retrace.
void wait_retrace() {
    if (!screen().retrace_wait) return;
    // The number of polls is limited, so a status bit that does not come up delays the output but
    // cannot hang it.
    for (int i = 0; i < 199; ++i) {
        if (port_in(0x3DA) & 0x08) return;
    }
}

// Cells from this position to the end of the screen, across row ends: a copy may run on into the
// next rows but not past the last one. With 25 rows of 80, (24, 70) leaves 10.
int linear_room(int row, int col) {
    return kVideoRows * kVideoCols - (row * kVideoCols + col);
}

bool on_screen(int row, int col) {
    return row >= 0 && row < kVideoRows && col >= 0 && col < kVideoCols;
}

} // namespace

void video_read(int row, int col, uint8_t* cells, int count) {
    if (!on_screen(row, col)) return;
    if (count > linear_room(row, col)) count = linear_room(row, col);
    wait_retrace();
    std::memcpy(cells, cell_at(row, col), static_cast<size_t>(count) * 2);
}

void video_write(int row, int col, const uint8_t* cells, int count) {
    if (!on_screen(row, col)) return;
    if (count > linear_room(row, col)) count = linear_room(row, col);
    wait_retrace();
    std::memcpy(cell_at(row, col), cells, static_cast<size_t>(count) * 2);
}

// The bounds are cut to the screen first and tested afterwards: rows 20 to 30 become 20 to 24,
// while rows 30 to 40 end up with bottom above top and are refused. The fields are written after
// the test, so a refusal keeps the old window.
int set_text_window(int top, int left, int bottom, int right) {
    Screen& s = screen();
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > s.last_row) bottom = s.last_row;
    if (right > s.last_col) right = s.last_col;
    if (bottom < top || right < left) return 0;
    s.top = static_cast<int16_t>(top);
    s.left = static_cast<int16_t>(left);
    s.bottom = static_cast<int16_t>(bottom);
    s.right = static_cast<int16_t>(right);
    return 1;
}

void clear_window() {
    Screen& s = screen();
    // A count of 0 lines makes the BIOS blank the whole rectangle.
    bios_scroll_up(0, s.attr, static_cast<uint8_t>(s.top), static_cast<uint8_t>(s.left),
                   static_cast<uint8_t>(s.bottom), static_cast<uint8_t>(s.right));
    set_cursor(s.top, s.left);
}

// The stops are 7, 15, 23 and so on to 79: column 0 gives 7, column 7 gives 15. The 0 means that
// no stop is left, not column 0.
int tab_stop(int col) {
    return col >= 79 ? 0 : (col + 1) / 8 * 8 + 7;
}

void wputc(int ch) {
    Screen& s = screen();
    int row = 0, col = 0;
    get_cursor(row, col);
    // The cursor can stand outside the window. After a character in the last column it rests at
    // right + 1, and the wrap happens here, when the next character arrives.
    if (col < s.left) {
        col = s.left;
    } else if (col > s.right) {
        col = s.left;
        ++row;
    }
    switch (ch) {
    case 3: return;
    case 7: bios_beep(); return;
    case 8:
        // Backspace stops at the left edge and blanks the cell it lands on.
        if (col > s.left) --col;
        set_cursor(row, col);
        bios_write_cell(' ', s.attr);
        return;
    case 9:
        // A tab moves the cursor and leaves the cells it passes as they are. With no stop left it
        // becomes a line break.
        if (tab_stop(col) != 0) {
            set_cursor(row, tab_stop(col));
            return;
        }
        wputc('\r');
        wputc('\n');
        return;
    case 12: clear_window(); return;
    default: break;
    }
    if (row > s.bottom) {
        // Wrapped past the last row: the window moves up under the cursor.
        bios_scroll_up(1, s.attr, static_cast<uint8_t>(s.top), static_cast<uint8_t>(s.left),
                       static_cast<uint8_t>(s.bottom), static_cast<uint8_t>(s.right));
        row = s.bottom;
    }
    bool bottom_row = row >= s.bottom;
    // On the bottom row a character is written in place only before the right edge. With right at
    // 79, one due in column 79 scrolls the window and lands at the left edge instead; a carriage
    // return due there scrolls as well. A line feed on this row scrolls and keeps its column.
    if (!bottom_row || (col < s.right && ch != '\n')) {
        if (ch == '\r') {
            col = s.left;
        } else if (ch == '\n') {
            ++row;
        } else {
            set_cursor(row, col);
            bios_write_cell(static_cast<uint8_t>(ch), s.attr);
            ++col;
        }
    } else {
        bios_scroll_up(1, s.attr, static_cast<uint8_t>(s.top), static_cast<uint8_t>(s.left),
                       static_cast<uint8_t>(s.bottom), static_cast<uint8_t>(s.right));
        row = s.bottom;
        if (ch == '\r') {
            col = s.left;
        } else if (ch != '\n') {
            set_cursor(row, s.left);
            bios_write_cell(static_cast<uint8_t>(ch), s.attr);
            col = s.left + 1;
        }
    }
    set_cursor(row, col);
}

void wputc_text(std::string_view text) {
    Screen& s = screen();
    uint8_t* ram = video_memory(video_display_segment());
    int row = 0, col = 0;
    get_cursor(row, col);
    auto scroll = [&s] {
        bios_scroll_up(1, s.attr, static_cast<uint8_t>(s.top), static_cast<uint8_t>(s.left),
                       static_cast<uint8_t>(s.bottom), static_cast<uint8_t>(s.right));
    };
    // The cursor may stand beyond the screen, so cells outside video memory are dropped.
    auto put = [&s, ram](int r, int c, uint8_t ch) {
        if (r >= kVideoRows || c >= kVideoCols) return;
        ram[r * kVideoCols * 2 + c * 2] = ch;
        ram[r * kVideoCols * 2 + c * 2 + 1] = s.attr;
    };
    // The cursor stays here between characters, as wputc would leave it, and goes back to the BIOS once
    // at the end: a progress line is a run of plain characters.
    auto plain = [](unsigned char ch) {
        return ch != 3 && ch != 7 && ch != 8 && ch != 9 && ch != 10 && ch != 12 && ch != 13;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        // A run of plain characters that stays on the row: the cells in one go.
        if (plain(ch) && col >= s.left && col <= s.right && row <= s.bottom && row < kVideoRows) {
            // One past the last column the run may fill. On the bottom row it stops before the
            // right edge, where wputc would scroll: with right at 79 the run ends in column 78, on
            // higher rows in column 79. If that leaves n at 0, the character takes the slow path
            // below.
            const int end = std::min<int>(row < s.bottom ? s.right + 1 : s.right, kVideoCols);
            size_t n = 0;
            while (col + static_cast<int>(n) < end && i + n < text.size() &&
                   plain(static_cast<unsigned char>(text[i + n])))
                ++n;
            if (n > 0) {
                uint8_t* cell = ram + row * kVideoCols * 2 + col * 2;
                for (size_t k = 0; k < n; ++k) {
                    cell[k * 2] = static_cast<uint8_t>(text[i + k]);
                    cell[k * 2 + 1] = s.attr;
                }
                col += static_cast<int>(n);
                // One less than the run, because the loop's own step adds the last character.
                i += n - 1;
                continue;
            }
        }
        if (ch == 3 || ch == 7 || ch == 8 || ch == 9 || ch == 12) {
            // wputc reads the cursor from the BIOS, so the local position is handed over before
            // the call and fetched again after it.
            set_cursor(row, col);
            wputc(ch);
            get_cursor(row, col);
            continue;
        }
        if (col < s.left) {
            col = s.left;
        } else if (col > s.right) {
            col = s.left;
            ++row;
        }
        if (row > s.bottom) {
            scroll();
            row = s.bottom;
        }
        if (row < s.bottom || (col < s.right && ch != '\n')) {
            if (ch == '\r') {
                col = s.left;
            } else if (ch == '\n') {
                ++row;
            } else {
                put(row, col, ch);
                ++col;
            }
        } else {
            scroll();
            row = s.bottom;
            if (ch == '\r') {
                col = s.left;
            } else if (ch != '\n') {
                put(row, s.left, ch);
                col = s.left + 1;
            }
        }
        // The BIOS keeps the cursor in bytes.
        row &= 0xFF;
        col &= 0xFF;
    }
    set_cursor(row, col);
}

// Text too long for its row runs on into the next: 20 characters at column 70 of 80 fill 10 cells
// on each row. The window bounds play no part, and what falls past the last row is dropped.
void write_at(int row, int col, const char* text, uint8_t attr) {
    uint8_t cells[kVideoCols * 2];
    int n = static_cast<int>(std::strlen(text));
    int done = 0;
    // In pieces of a row at most: the line buffer of a direct write is one row long.
    while (done < n) {
        int piece = n - done < kVideoCols ? n - done : kVideoCols;
        for (int i = 0; i < piece; ++i) {
            cells[i * 2] = static_cast<uint8_t>(text[done + i]);
            cells[i * 2 + 1] = attr;
        }
        int at = row * kVideoCols + col + done;
        if (at >= kVideoRows * kVideoCols) break;
        video_write(at / kVideoCols, at % kVideoCols, cells, piece);
        done += piece;
    }
    set_cursor(row, col + n);
}

// The BIOS writes at the cursor, so the cursor is moved there and then put back.
void put_cell(int row, int col, uint8_t ch, uint8_t attr) {
    int r = 0, c = 0;
    get_cursor(r, c);
    set_cursor(row, col);
    bios_write_cell(ch, attr);
    set_cursor(r, c);
}

// The coordinates are those of the border itself, not of the inside. Styles 0 to 4 pick a row of
// kBorders, 5 recolours a shadow and other values draw nothing. Cells off the screen are skipped
// one by one, so a box may hang over an edge.
void draw_box(int top, int left, int bottom, int right, int style, uint8_t attr) {
    static constexpr uint8_t kBorders[5][7] = {
        // top-left, top-right, bottom-left, bottom-right, sides, top, bottom
        {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4, 0xC4}, {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD, 0xCD},
        {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xCD, 0xCD}, {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xC4, 0xC4},
        {0xDC, 0xDC, 0xDF, 0xDF, 0xDB, 0xDC, 0xDF},
    };
    if (style == 5) {
        // The shadow: attributes only, the characters stay.
        for (int r = top + 2; r <= bottom - 1; ++r) {
            for (int c = right - 1; c <= right; ++c) {
                if (on_screen(r, c)) cell_at(r, c)[1] = 0x07;
            }
        }
        for (int c = left + 3; c <= right; ++c) {
            if (on_screen(bottom, c)) cell_at(bottom, c)[1] = 0x0F;
        }
        return;
    }
    if (style < 0 || style > 4) return;
    const uint8_t* b = kBorders[style];
    auto put = [attr](int r, int c, uint8_t ch) {
        if (!on_screen(r, c)) return;
        uint8_t* cell = cell_at(r, c);
        cell[0] = ch;
        cell[1] = attr;
    };
    // One wait serves the whole box.
    wait_retrace();
    for (int c = left; c <= right; ++c) {
        put(top, c, c == left ? b[0] : c == right ? b[1] : b[5]);
        put(bottom, c, c == left ? b[2] : c == right ? b[3] : b[6]);
    }
    for (int r = top + 1; r < bottom; ++r) {
        put(r, left, b[4]);
        put(r, right, b[4]);
    }
}

void set_cursor(int row, int col) {
    bios_set_cursor(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

void get_cursor(int& row, int& col) {
    uint8_t r = 0, c = 0;
    bios_get_cursor(r, c);
    row = r;
    col = c;
}

void set_cursor_shape(uint16_t shape) {
    bios_set_cursor_shape(shape);
}

uint16_t get_cursor_shape() {
    return bios_get_cursor_shape();
}

void hide_cursor() {
    set_cursor_shape(kHiddenCursor);
}

// The low byte of the shape is the last scan line and the high byte the first. The cursor starts
// one line above the end found at start: an end of 7 gives 0x0607.
void normal_cursor() {
    int end = screen().start_shape & 0xFF;
    set_cursor_shape(static_cast<uint16_t>(((end - 1) & 0xFF) << 8 | end));
}

// With the high byte 0 the cursor begins at the top scan line and fills the cell: 0x0607 becomes
// 0x0007.
void block_cursor() {
    set_cursor_shape(static_cast<uint16_t>(screen().start_shape & 0xFF));
}

// Returns the previous attribute, so a caller can put it back afterwards.
uint8_t set_attr(uint8_t attr) {
    uint8_t old = screen().attr;
    screen().attr = attr;
    return old;
}

uint8_t set_attr2(uint8_t attr) {
    uint8_t old = screen().attr2;
    screen().attr2 = attr;
    return old;
}
