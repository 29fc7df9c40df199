// The one-line progress display of the installation: labels line up with their colon in column 14.
#include "install/install.h"
#include "install/install_state.h"
#include "runtime/alloc.h"
#include "ui/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
constexpr int kLineSize = 256;
constexpr int kColonColumn = 14;
} // namespace

void display_copy_progress(Project& project, const char* format, ...) {
    if (!format) {
        if (install_state.progress_line) EMemFree(&install_state.progress_line);
        return;
    }
    if (project.flags & kProjectTerse) return;
    if (!install_state.progress_line)
        EMemCalloc(&install_state.progress_line, 1, kLineSize, "display_copy_progress");
    char* line = install_state.progress_line;
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, kLineSize, format, args);
    va_end(args);
    const char* colon = static_cast<const char*>(std::memchr(line, ':', kColonColumn));
    // The buffer is reused, so a colon left from a longer earlier line may lie past the new
    // terminator; a zero byte before it rules it out.
    if (colon && std::memchr(line, 0, static_cast<size_t>(colon - line)) == nullptr) {
        // "Verifying:" has its colon at index 9 and moves 5 places; the indented "Skipping:" has
        // it at 14, outside the searched indexes 0 to 13, and stays put.
        const int shift = kColonColumn - static_cast<int>(colon - line);
        const size_t length = std::strlen(line);
        // With a shift of 5, a full line of 255 characters keeps 250, so the terminator lands on
        // the last byte, index 255.
        const size_t kept = length + shift < kLineSize ? length : kLineSize - 1 - shift;
        std::memmove(line + shift, line, kept);
        line[kept + shift] = 0;
        std::memset(line, ' ', static_cast<size_t>(shift));
    }
    wputs(0, "%s\n", line);
}
