// Text video memory, cursor and mode, with the INT 10h services the installer uses.
#include "platform/bios/video.h"

#include "platform/bios/bios_adapter.h"
#include "platform/machine/machine.h"

#include <algorithm>
#include <cstring>

namespace {

struct VideoState {
    uint8_t mono_ram[kVideoBytes];
    uint8_t colour_ram[kVideoBytes];
    uint8_t mode = 3;
    uint8_t row = 0, col = 0;
    uint16_t shape = 0x0607;
    unsigned beeps = 0;
    bool started = false;
};

// Gives the state without starting it. video_reset must use this one, since video() itself calls
// video_reset on first use.
VideoState& raw_video() {
    static VideoState state;
    return state;
}

VideoState& video() {
    VideoState& v = raw_video();
    if (!v.started) video_reset();
    return v;
}

// Never null, because video_display_segment returns one of the two segments that video_memory
// knows.
uint8_t* display_ram() {
    return video_memory(video_display_segment());
}

void blank(uint8_t* ram) {
    for (int i = 0; i < kVideoBytes; i += 2) {
        ram[i] = ' ';
        ram[i + 1] = 0x07;
    }
}

uint16_t default_shape(uint8_t mode) {
    return mode == 7 ? 0x0B0C : 0x0607;
}

} // namespace

uint8_t* video_memory(uint16_t segment) {
    VideoState& v = video();
    if (segment == kMonoSegment) return v.mono_ram;
    if (segment == kColourSegment) return v.colour_ram;
    return nullptr;
}

uint16_t video_display_segment() {
    return video().mode == 7 ? kMonoSegment : kColourSegment;
}

void video_reset() {
    VideoState& v = raw_video();
    // Set before the rest, so that a call to video() made during the reset does not start another
    // one.
    v.started = true;
    blank(v.mono_ram);
    blank(v.colour_ram);
    v.mode = machine().video.start_mode;
    v.row = v.col = 0;
    v.shape = default_shape(v.mode);
    v.beeps = 0;
    adapter_reset();
}

void bios_set_mode(uint8_t mode) {
    VideoState& v = video();
    // Bit 7 is a flag and not part of the number: 0x83 sets mode 3 and keeps the text. The mode is
    // stored first because display_ram follows it, so the memory cleared is that of the new mode.
    v.mode = mode & 0x7F;
    if (!(mode & 0x80)) blank(display_ram()); // bit 7 keeps the memory, as the EGA BIOS does
    v.row = v.col = 0;
    v.shape = default_shape(v.mode);
}

uint8_t bios_get_mode() {
    return video().mode;
}

void bios_set_cursor_shape(uint16_t shape) {
    video().shape = shape;
}

uint16_t bios_get_cursor_shape() {
    return video().shape;
}

void bios_set_cursor(uint8_t row, uint8_t col) {
    VideoState& v = video();
    v.row = row;
    v.col = col;
}

void bios_get_cursor(uint8_t& row, uint8_t& col) {
    VideoState& v = video();
    row = v.row;
    col = v.col;
}

// Works on the displayed segment only and leaves the cursor alone. The rectangle is inclusive and
// is clipped to the screen at the bottom and right; one that starts beyond the clipped edge is
// ignored.
void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    if (bottom >= kVideoRows) bottom = kVideoRows - 1;
    if (right >= kVideoCols) right = kVideoCols - 1;
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // Scrolling by more than the height clears the rectangle, just as 0 does.
    if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
    uint8_t* ram = display_ram();
    int width = (right - left + 1) * 2;
    // Rows go from top to bottom, so each source row is read before it is overwritten. With rows
    // 0-24 and lines = 1, row 0 takes row 1 and so on, and row 24 is blanked.
    for (int r = top; r <= bottom; ++r) {
        uint8_t* to = ram + r * kVideoCols * 2 + left * 2;
        if (r + lines <= bottom) {
            std::memcpy(to, ram + (r + lines) * kVideoCols * 2 + left * 2, width);
        } else {
            // One blank cell, then the row doubled onto itself.
            to[0] = ' ';
            to[1] = attr;
            for (int done = 2; done < width;) {
                // The piece copied is never longer than what is already filled, so source and
                // target do not overlap, as memcpy requires. A full row of 160 bytes grows 2, 4, 8
                // up to 128, then takes the last 32.
                const int n = std::min(done, width - done);
                std::memcpy(to + done, to, n);
                done += n;
            }
        }
    }
}

uint16_t bios_read_cell() {
    VideoState& v = video();
    // bios_set_cursor stores any position, so the read wraps to stay inside the memory: row 25
    // reads row 0. bios_write_cell drops such a position instead.
    const uint8_t* cell = display_ram() + (v.row % kVideoRows) * kVideoCols * 2 + (v.col % kVideoCols) * 2;
    return static_cast<uint16_t>(cell[1] << 8 | cell[0]);
}

void bios_write_cell(uint8_t ch, uint8_t attr) {
    VideoState& v = video();
    if (v.row >= kVideoRows || v.col >= kVideoCols) return;
    uint8_t* cell = display_ram() + v.row * kVideoCols * 2 + v.col * 2;
    cell[0] = ch;
    cell[1] = attr;
}

// Printable characters keep the attribute already in the cell. Backspace moves the cursor without
// erasing, and stops at column 0.
void bios_teletype(uint8_t ch) {
    VideoState& v = video();
    switch (ch) {
    case 7: bios_beep(); return;
    case 8:
        if (v.col > 0) --v.col;
        return;
    case 13: v.col = 0; return;
    case 10: break;
    default: {
        uint8_t attr = static_cast<uint8_t>(bios_read_cell() >> 8);
        bios_write_cell(ch, attr);
        // Past column 79 the cursor returns to column 0 and goes on into the line feed code below.
        // A plain LF gets there with its column unchanged.
        if (++v.col < kVideoCols) return;
        v.col = 0;
        break;
    }
    }
    if (v.row + 1 < kVideoRows) {
        ++v.row;
        return;
    }
    // On the last row the screen scrolls instead of the cursor moving, and the new line takes the
    // attribute of the cell under the cursor, read before the scroll.
    uint8_t attr = static_cast<uint8_t>(bios_read_cell() >> 8);
    bios_scroll_up(1, attr, 0, 0, kVideoRows - 1, kVideoCols - 1);
}

void bios_beep() {
    ++video().beeps;
}

unsigned bios_beep_count() {
    return video().beeps;
}
