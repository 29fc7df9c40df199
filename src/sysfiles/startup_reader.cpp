/*
 * Hands out a start-up file as text lines, read through the 512-byte buffer of the caller's
 * StartupReader. read_startup_line gathers characters from next_byte, which refills the buffer
 * when it is used up and turns Ctrl-Z, an empty read and a missing handle alike into -1.
 */
#include "sysfiles/startup_reader.h"

#include "runtime/critical_error.h"
#include "ui/prompts.h"
#include "ui/window.h"

namespace {

constexpr int kCtrlZ = 26;

// The next byte, or -1 at the end of the input.
int next_byte(StartupReader& r) {
    if (r.ended || r.handle == kNoHandle) return -1;
    if (r.position == r.fill) {
        // Left only by a successful read, so a return from ask_retry_abort means another try.
        for (;;) {
            uint16_t done = 0;
            DosError error = dos_read(r.handle, r.buffer, sizeof r.buffer, done);
            if (error == DosError::None) {
                r.position = 0;
                r.fill = done;
                break;
            }
            // Going on would write a start-up file cut short at the failed read.
            dos_set_last_error(static_cast<uint16_t>(error));
            if (const char* text = last_error_text(nullptr)) wputs(retry_box, "%s", text);
            wputs(retry_box, "Unable to read file");
            ask_retry_abort(retry_box);
        }
        if (r.fill == 0) {
            r.ended = true;
            return -1;
        }
    }
    int c = r.buffer[r.position++];
    if (c == kCtrlZ) {
        r.ended = true;
        return -1;
    }
    return c;
}

} // namespace

bool read_startup_line(StartupReader& reader, std::string& text, bool& line_end) {
    text.clear();
    line_end = false;
    for (;;) {
        int c = next_byte(reader);
        if (c == -1) break;
        if (c == '\n') {
            line_end = true;
            break;
        }
        if (c != '\r') text.push_back(static_cast<char>(c));
    }
    // A last line without a line feed still counts: PAUSE at the end of the file returns true with
    // line_end false, and the next call returns false.
    if (!line_end && text.empty()) return false;
    ++reader.line;
    return true;
}
