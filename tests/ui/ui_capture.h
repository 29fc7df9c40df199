// Test support: a fresh screen, keys pushed into the BIOS queue, the end of the run trapped, and at every
// key wait a record of the boxes on screen and of the screen text. Other test folders may include it.
#pragma once

#include "platform/bios/keyboard.h"
#include "platform/bios/video.h"
#include "platform/dos/process.h"
#include "runtime/alloc.h"
#include "runtime/exit_hooks.h"
#include "ui/key_reader.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <string>
#include <vector>

struct ShownBox {
    int slot;
    std::vector<std::string> lines;
};

struct KeyWait {
    std::vector<ShownBox> boxes;    // every box marked shown, in slot order
    std::vector<std::string> rows;  // the 25 rows of screen text
    std::vector<std::string> attrs; // and of their attribute bytes
    unsigned beeps;
    int cursor_row, cursor_col;
    uint16_t cursor_shape;
};

inline std::vector<KeyWait>& key_waits() {
    static std::vector<KeyWait> waits;
    return waits;
}

inline std::string screen_row(int row) {
    const uint8_t* ram = video_memory(screen().segment);
    std::string text;
    for (int c = 0; c < kVideoCols; ++c) text += static_cast<char>(ram[row * kVideoCols * 2 + c * 2]);
    return text;
}

inline uint8_t screen_attr(int row, int col) {
    return video_memory(screen().segment)[row * kVideoCols * 2 + col * 2 + 1];
}

inline uint8_t screen_char(int row, int col) {
    return video_memory(screen().segment)[row * kVideoCols * 2 + col * 2];
}

inline std::vector<std::string> box_lines(int slot) {
    std::vector<std::string> lines;
    for (int i = 0; i < box_line_count(slot); ++i)
        lines.emplace_back(box_line(slot, i) ? box_line(slot, i) : "");
    return lines;
}

inline void record_key_wait() {
    KeyWait wait;
    for (int slot = 1; slot < kWindowSlots; ++slot) {
        Window* w = window_record(slot);
        if (w && (w->flags & kBoxShown)) wait.boxes.push_back({slot, box_lines(slot)});
    }
    for (int r = 0; r < kVideoRows; ++r) {
        wait.rows.push_back(screen_row(r));
        std::string a;
        for (int c = 0; c < kVideoCols; ++c) a += static_cast<char>(screen_attr(r, c));
        wait.attrs.push_back(a);
    }
    wait.beeps = bios_beep_count();
    get_cursor(wait.cursor_row, wait.cursor_col);
    wait.cursor_shape = get_cursor_shape();
    key_waits().push_back(std::move(wait));
}

// The lines of the box shown at a key wait, or empty.
inline std::vector<std::string> lines_at_wait(const KeyWait& wait, int slot) {
    for (const ShownBox& b : wait.boxes) {
        if (b.slot == slot) return b.lines;
    }
    return {};
}

inline void push_keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) bios_push_key(k);
}

// Plain characters as keys.
inline void push_text(const char* text) {
    for (const char* p = text; *p; ++p) bios_push_key(static_cast<uint8_t>(*p));
}

// A colour screen as the run starts it, an empty key queue, and the end of the run thrown as HostExit.
// Every block the checked allocator tracks is released first.
inline void start_ui(const char* word = nullptr) {
    EMemFreeAll();
    set_exit_trap(true);
    clear_exit_hooks();
    set_exit_code(0);
    bios_clear_keys();
    bios_set_key_source(nullptr);
    get_key_reset();
    video_reset();
    vinit(word);
    key_waits().clear();
    bios_set_key_wait_hook(record_key_wait);
}

// Runs f and returns the exit status it ended the run with, or -1 when it returned.
template <class F> int run_to_exit(F f) {
    try {
        f();
    } catch (const HostExit& e) {
        return e.status;
    }
    return -1;
}

namespace ui_keys {
constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00,
                   kRight = 0x4D00, kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100,
                   kIns = 0x5200, kDel = 0x5300, kBackspace = 0x0E08, kAltI = 0x1700, kCtrlLeft = 0x7300,
                   kCtrlRight = 0x7400, kCtrlHome = 0x7700, kCtrlEnd = 0x7500;
}
