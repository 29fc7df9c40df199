/*
 * Brings the text screen up at start and puts it back at exit. vinit clears the shared state,
 * probes the adapter, lets a mode word overrule the result, and then settles the segment, the
 * attributes and the seven standard boxes. The probe has to come after the reset, since it stores
 * the mode, attribute and cursor shape found at start in the Screen record, where
 * restore_start_screen reads them.
 */
#include "platform/bios/bios_adapter.h"
#include "platform/front/frontend.h"
#include "platform/bios/video.h"
#include "ui/list.h"
#include "ui/save_stack.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cctype>

namespace {

VideoProbe g_probe;

// Only word is folded to upper case, so name has to be given in capitals. Both must end together:
// "bw" matches "BW" but not "BW80".
bool word_is(const char* word, const char* name) {
    for (; *word && *name; ++word, ++name) {
        if (std::toupper(static_cast<unsigned char>(*word)) != *name) return false;
    }
    return *word == 0 && *name == 0;
}

// Sets the whole probe result from the start mode alone; probe_ega then overrides it where it
// finds more.
void probe_without_ega(Screen& s) {
    switch (s.start_mode) {
    case 1:
    case 3: g_probe = {'C', 'C', 16, 6}; break;
    case 7:
        g_probe = {'M', 'M', 4, 0};
        s.retrace_wait = false;
        break;
    default: g_probe = {'C', 'M', 16, 6}; break;
    }
    s.mode = s.start_mode;
}

void probe_ega(Screen& s) {
    uint8_t state = bios_ega_state_byte();
    if (state & 0x08) return; // no active EGA
    uint8_t mono = 0xFF, memory = 0x10, features = 0xFF, switches = 0xFF;
    bios_ega_info(mono, memory, features, switches);
    // The answers must agree with the BIOS state byte. If the call leaves its arguments alone,
    // memory is still 0x10, which a two-bit field cannot equal, and the earlier result stands.
    if (memory != ((state >> 5) & 3) || mono != ((state >> 1) & 1)) return;
    s.retrace_wait = false;
    g_probe.adapter = 'E';
    // The memory code counts blocks of 64 KB from zero: 0 gives 64, 3 gives 256.
    g_probe.memory_kb = static_cast<uint16_t>(64 * (memory + 1));
    // The mode chosen here decides the branch in vinit: 7 leads to the monochrome setup, 1 and 3
    // to the colour one.
    switch (switches) {
    case 0:
    case 6:
        g_probe.monitor = 'C';
        g_probe.graphics_mode = 13;
        s.mode = 1;
        break;
    case 1:
    case 2:
    case 7:
    case 8:
        g_probe.monitor = 'C';
        g_probe.graphics_mode = 14;
        s.mode = 3;
        break;
    case 3:
    case 9:
        g_probe.monitor = 'H';
        g_probe.graphics_mode = 16;
        s.mode = 3;
        break;
    case 4:
    case 5:
    case 10:
    case 11:
        g_probe.monitor = 'M';
        g_probe.graphics_mode = 15;
        s.mode = 7;
        break;
    default: break; // monitor, graphics mode and mode as found without an EGA
    }
    // The graphics controller's registers read back only on a VGA.
    port_out(0x3CE, 8);
    port_out(0x3CF, 1);
    uint8_t back = port_in(0x3CF);
    // Opens all bits of the mask register again, as the test value 1 would let later graphics
    // writes change one bit only.
    port_out(0x3CF, 0xFF);
    if (back == 1) {
        g_probe.adapter = 'V';
        if (g_probe.monitor != 'M') {
            g_probe.graphics_mode = 18;
            s.mode = 3;
        }
    }
}

void probe(Screen& s) {
    // A blank through the console leaves the console's own attribute under the cursor.
    bios_teletype(' ');
    bios_teletype('\b');
    s.start_attr = static_cast<uint8_t>(bios_read_cell() >> 8);
    // Assumed until a probe clears it, so this has to stand before both probe calls.
    s.retrace_wait = true;
    s.start_mode = bios_get_mode();
    s.start_shape = bios_get_cursor_shape();
    probe_without_ega(s);
    probe_ega(s);
}

struct BoxValues {
    int row, col_bw, col_colour;
    uint8_t mono, bw, colour;
    const char* title;
};

// In the order of the slots array in create_boxes. The monochrome setting shares col_bw with the
// black and white one.
constexpr BoxValues kBoxes[7] = {
    {9, 40, 39, 0x0F, 0x78, 0x4F, " ERROR "},   {15, 40, 39, 0x0F, 0x78, 0x2F, " PRESS ANY KEY "},
    {13, 40, 39, 0x0F, 0x78, 0x2F, " VERIFY "}, {13, 40, 39, 0x0F, 0x78, 0x4F, " VERIFY "},
    {20, 0, 0, 0x0F, 0x78, 0x2F, nullptr},      {0, 0, 0, 0x0F, 0x0F, 0x2F, nullptr},
    {9, 39, 39, 0x0F, 0x0F, 0x4F, nullptr},
};

enum class Setting { Mono, Bw80, Colour };

void create_boxes(Setting setting) {
    int* slots[7] = {&error_box, &notice_box, &question_box, &retry_box, &pause_box, &input_box, &file_box};
    for (int i = 0; i < 7; ++i) {
        const BoxValues& b = kBoxes[i];
        int col = setting == Setting::Colour ? b.col_colour : b.col_bw;
        uint8_t attr = setting == Setting::Mono ? b.mono : setting == Setting::Bw80 ? b.bw : b.colour;
        *slots[i] = set_window(b.row, col, attr, 1, setting == Setting::Colour, b.title);
    }
}

} // namespace

const VideoProbe& video_probe() {
    return g_probe;
}

void vinit(const char* word) {
    Screen& s = screen();
    s = Screen{};
    windows_reset();
    scr_reset();
    list_reset();
    probe(s);

    // At most one leading sign is skipped.
    if (word && (*word == '-' || *word == '/')) ++word;
    bool mono_word = false;
    if (word && (word_is(word, "BW80") || word_is(word, "BW"))) {
        s.mono = true;
        s.mode = 2;
    } else if (word && word_is(word, "MONO")) {
        s.mono = true;
        s.mode = 7;
        mono_word = true;
    }

    if (s.mode == 7) {
        // Asked for on a colour screen, the monochrome setting needs the monochrome memory shown;
        // an EGA or VGA can switch to it.
        if (mono_word && bios_get_mode() != 7 && (g_probe.adapter == 'E' || g_probe.adapter == 'V')) {
            bios_set_mode(7);
        }
        s.mono = true;
        // Follows the mode actually in force: MONO on an adapter that was not switched still
        // writes to colour memory.
        s.segment = bios_get_mode() == 7 ? kMonoSegment : kColourSegment;
        s.attr = 0x0F;
        create_boxes(Setting::Mono);
    } else if (s.mode == 2) {
        // Reached through the word BW80 or BW, or when the probe leaves mode 2 standing. The video
        // mode is not set here.
        s.mono = true;
        s.segment = kColourSegment;
        s.attr = 0x0F;
        create_boxes(Setting::Bw80);
    } else {
        bios_set_mode(2);
        s.segment = kColourSegment;
        s.attr = 0x1F;
        create_boxes(Setting::Colour);
        s.mode = 2;
    }
    // Swaps foreground and background: 0x1F becomes 0xF1.
    s.attr2 = static_cast<uint8_t>((s.attr << 4) | (s.attr >> 4));
    s.last_row = 24;
    s.last_col = 79;
    set_text_window(0, 0, 24, 79);
}

void restore_start_screen() {
    Screen& s = screen();
    if (bios_get_mode() != s.start_mode) bios_set_mode(s.start_mode);
    // clear_window fills the current window with the current attribute, so both are set before it
    // runs.
    s.attr = s.start_attr;
    set_text_window(0, 0, 24, 79);
    clear_window();
    s.mode = bios_get_mode();
    set_cursor_shape(s.start_shape);
}

void restore_screen() {
    // Comes first because the next call clears the screen.
    frontend_log_screen("exit");
    restore_start_screen();
    // The terminal goes back to how it was found.
    frontend_stop();
}
