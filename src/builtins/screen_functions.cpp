// Text placed on the screen by the script, the centre of the selection lists, and keys typed ahead.
// Coordinates the script gives count from 0 inside the screen's frame: row 0 is screen row 1.
#include "builtins/action_functions.h"
#include "platform/bios/keyboard.h"
#include "runtime/alloc.h"
#include "script/arguments.h"
#include "script/input_list.h"
#include "ui/key_reader.h"
#include "ui/reports.h"
#include "ui/screen.h"

#include <cstring>

namespace {

constexpr int kFirstRow = 1, kLastRow = 23, kFirstCol = 1, kLastCol = 78;

void check_range(int64_t value, int64_t low, int64_t high, const char* what, const Variable& self) {
    if (value < low) script_error("%s argument to %s() too %s", what, self.name, "low");
    if (value > high) script_error("%s argument to %s() too %s", what, self.name, "high");
}

// Written in the attribute and the cursor put back; the place is moved until the text fits the frame.
void write_placed(Project& project, DosHandle handle, Variable& self, bool centred) {
    int cursor_row = 0, cursor_col = 0;
    get_cursor(cursor_row, cursor_col);
    int32_t row = cursor_row, col = cursor_col, attr = screen().attr;
    char* text = nullptr;
    get_args(project, handle, {arg_optional(), arg_long(row), arg_long(col), arg_long(attr), arg_text(text)});
    if (!text) script_error("String argument not specified to %s", self.name);
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    int64_t r = int64_t{row} + 1, c = int64_t{col} + 1;
    if (centred) {
        c -= length / 2;
        if (c < 0) c = 0;
    }
    if (c + length > kLastCol) c = kLastCol - length;
    if (c <= 0) c = kFirstCol;
    if (r <= 0) r = kFirstRow;
    if (r > kLastRow) r = kLastRow;
    write_at(static_cast<int>(r), static_cast<int>(c), text, static_cast<uint8_t>(attr));
    set_cursor(cursor_row, cursor_col);
    EMemFree(&text);
}

} // namespace

void b_move(Project& project, DosHandle handle, Variable& self) {
    int32_t row = 0, col = 0;
    char* text = nullptr;
    get_args(project, handle, {arg_long(row), arg_long(col), arg_optional(), arg_text(text)});
    const int64_t r = int64_t{row} + 1, c = int64_t{col} + 1;
    check_range(r, kFirstRow, kLastRow, "Row", self);
    check_range(c, kFirstCol, kLastCol, "Column", self);
    set_cursor(static_cast<int>(r), static_cast<int>(c));
    if (text) {
        write_at(static_cast<int>(r), static_cast<int>(c), text, screen().attr);
        EMemFree(&text);
    }
}

void b_movecstr(Project& project, DosHandle handle, Variable& self) {
    write_placed(project, handle, self, false);
}

void b_moveccstr(Project& project, DosHandle handle, Variable& self) {
    write_placed(project, handle, self, true);
}

void b_localwindow(Project& project, DosHandle handle, Variable&) {
    int32_t row = 0, col = 0;
    get_args(project, handle, {arg_long(row), arg_long(col)});
    if (row < 1 || row > 25 || col < 1 || col > 80)
        script_error("Coordinates for @LocalWindow() out of bounds");
    selection_centre = {row, col};
}

void b_flushkeyboard(Project& project, DosHandle handle, Variable&) {
    get_optional_empty_args(project, handle);
    // Keys typed ahead are dropped without a wait: no prompt is showing.
    while (bios_key_ready(nullptr)) bios_clear_keys();
    get_key_reset();
}
