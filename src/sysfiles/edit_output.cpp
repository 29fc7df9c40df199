// The output lines and report lines of the start-up file editors.
#include "files/file_ops.h"
#include "script/keywords.h"
#include "sysfiles/edit_state.h"
#include "ui/screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

void finish_line(char drive, DosHandle out, const char* text, uint16_t mode, int flags) {
    if (mode == kTokScreenProto || !(flags & kLineWanted) || out == kNoHandle) return;
    std::string line = text;
    if (flags & kLineEnd) line += "\r\n";
    // Lines longer than one write are written in pieces.
    for (size_t at = 0; at < line.size();) {
        size_t piece = line.size() - at < 32768 ? line.size() - at : 32768;
        s_write(drive, line.data() + at, uint16_t(piece), out, "modify:finish_line");
        at += piece;
    }
}

// The messages end their lines with a line feed alone, as the C library's text output takes them.
void window_text(const char* text) {
    for (const char* p = text; *p; ++p) {
        wputc(static_cast<unsigned char>(*p));
        if (*p == '\n') wputc('\r');
    }
}

void report_change(const EditState& state, const SysFileChanges& changes, const char* format, ...) {
    bool shown =
        state.mode == kTokScreenProto || (state.mode == kTokOverwrite && (changes.flags & kChangesVerbose));
    if (!shown) return;
    char text[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    window_text(text);
}
