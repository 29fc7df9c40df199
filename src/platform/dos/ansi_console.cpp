// Console output through the BIOS teletype, with the ANSI driver's cursor and clearing sequences when
// it is loaded.
#include "platform/dos/ansi_console.h"

#include "platform/machine/machine.h"
#include "platform/bios/video.h"

namespace {

// A sequence arrives one byte per console_put call, so its progress is kept here between calls.
struct Sequence {
    enum Stage : uint8_t { None, Escape, Parameters } stage = None;
    int params[4] = {};
    int count = 0;
};

Sequence& sequence() {
    static Sequence s;
    return s;
}

// A parameter left out or given as 0 takes the fallback: ESC [ ; 5 H has 0 and 5, which places the
// cursor at row 0, column 4.
int param(const Sequence& s, int i, int fallback) {
    return i < s.count && s.params[i] > 0 ? s.params[i] : fallback;
}

int clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

void act(const Sequence& s, uint8_t final) {
    uint8_t row = 0, col = 0;
    bios_get_cursor(row, col);
    int r = row, c = col;
    switch (final) {
    case 'H':
    case 'f':
        r = param(s, 0, 1) - 1;
        c = param(s, 1, 1) - 1;
        break;
    case 'A': r -= param(s, 0, 1); break;
    case 'B': r += param(s, 0, 1); break;
    case 'C': c += param(s, 0, 1); break;
    case 'D': c -= param(s, 0, 1); break;
    case 'J':
        if (s.count > 0 && s.params[0] == 2) {
            bios_scroll_up(0, 0x07, 0, 0, kVideoRows - 1, kVideoCols - 1);
            r = c = 0;
        }
        break;
    // Clears from the cursor to the end of its row; the cursor stays where it was.
    case 'K': bios_scroll_up(0, 0x07, row, col, row, kVideoCols - 1); break;
    default: return;
    }
    // Clamped as int before narrowing: 5 up from row 2 is -3 and becomes row 0, where a byte would
    // have wrapped to 253.
    bios_set_cursor(static_cast<uint8_t>(clamp(r, 0, kVideoRows - 1)),
                    static_cast<uint8_t>(clamp(c, 0, kVideoCols - 1)));
}

} // namespace

void console_put(uint8_t ch) {
    Sequence& s = sequence();
    if (!machine().ansi_driver) {
        bios_teletype(ch);
        return;
    }
    switch (s.stage) {
    case Sequence::None:
        if (ch == 0x1B)
            s.stage = Sequence::Escape;
        else
            bios_teletype(ch);
        return;
    case Sequence::Escape:
        if (ch == '[') {
            // Drops the parameters of the sequence before, which stay behind when that one ends.
            s = Sequence{};
            s.stage = Sequence::Parameters;
        } else {
            // The held-back ESC is lost, and the byte after it is printed as usual.
            s.stage = Sequence::None;
            bios_teletype(ch);
        }
        return;
    case Sequence::Parameters:
        if (ch >= '0' && ch <= '9') {
            if (s.count == 0) s.count = 1;
            int& p = s.params[s.count - 1];
            // Digits past 999 are ignored, so the value cannot exceed 9999 or overflow.
            p = p > 999 ? p : p * 10 + (ch - '0');
        } else if (ch == ';') {
            if (s.count == 0) s.count = 1;
            // After the fourth parameter further semicolons are ignored, and later digits are
            // appended to the fourth.
            if (s.count < 4) ++s.count;
        } else {
            // Any other byte ends the sequence and is taken as its command, so it is never
            // printed.
            Sequence done = s;
            s.stage = Sequence::None;
            act(done, ch);
        }
        return;
    }
}

void console_reset() {
    sequence() = Sequence{};
}
