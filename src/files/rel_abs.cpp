/*
 * Builds a full path from a base directory and the rest of the given path. The base is the
 * caller's or the named drive's current directory; leading dot parts are used up first, each ".."
 * shortening the base, and then both are joined and written back over the path.
 */
#include "files/rel_abs.h"

#include "files/file_ops.h"
#include "platform/dos/dos.h"
#include "ui/prompts.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kWork = 520;

void to_backslashes(char* text) {
    for (; *text; ++text)
        if (*text == '/') *text = '\\';
}

// "C:\X\Y\" becomes "C:\X\"; the root stays the root.
void drop_last_dir(char* base) {
    size_t length = std::strlen(base);
    if (length == 0) return;
    // The root survives because "C:\" has no earlier backslash: end runs down to 0 and nothing is
    // cut.
    size_t end = length - 1; // the closing backslash
    while (end > 0 && base[end - 1] != '\\') --end;
    if (end > 0) base[end] = '\0';
}

// The current directory of another drive, leaving the current drive as it was.
void drive_cwd(char letter, char* base, size_t size) {
    uint8_t before = dos_get_drive();
    uint8_t wanted = static_cast<uint8_t>(letter - 'A');
    dos_select_drive(wanted);
    // Selecting a drive reports no failure here, so the current drive is read back; a drive that
    // was not accepted gets its root as base.
    if (dos_get_drive() == wanted) {
        char* text = base;
        EGetCWD(&text, base, static_cast<uint16_t>(size), "make_rel_abs");
    } else {
        std::snprintf(base, size, "%c:\\", letter);
    }
    dos_select_drive(before);
}

} // namespace

char* make_rel_abs(char* path, uint16_t size, const char* base) {
    to_backslashes(path);
    if (path[0] && path[1] && std::strchr(path + 2, ':')) return path;

    char work_base[kWork];
    const char* rest = path;
    if (path[0] && path[1] == ':') {
        // Already absolute, so any ".." inside it stays as written.
        if (path[2] == '\\') return path;
        char letter = path[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
        drive_cwd(letter, work_base, sizeof work_base - 1);
        rest = path + 2;
    } else {
        std::snprintf(work_base, sizeof work_base - 1, "%s", base ? base : "");
    }
    to_backslashes(work_base);
    size_t length = std::strlen(work_base);
    // work_base was filled to at most 518 characters, which leaves room for this backslash and the
    // zero.
    if (length == 0 || work_base[length - 1] != '\\') std::strcat(work_base, "\\");

    // "..\..\F" against "C:\X\Y\" shortens the base to "C:\X\" and then "C:\", giving "C:\F".
    while (rest[0] == '.') {
        if (rest[1] == '\\') {
            rest += 2;
        } else if (rest[1] == '.' && rest[2] == '\\') {
            rest += 3;
            drop_last_dir(work_base);
        } else if (rest[1] == '\0') {
            rest += 1;
        } else if (rest[1] == '.' && rest[2] == '\0') {
            // A closing ".." names the parent, as it does before a backslash.
            rest += 2;
            drop_last_dir(work_base);
        } else {
            // Nothing can make sense of the rest: report it once and end the run.
            wputs(error_box, "Illegal path specified (> 2 periods!)");
            wputs(error_box, "Filename: %s", path);
            wait_for_esc(error_box);
            terminate_run(1);
        }
    }
    // A rooted rest keeps only the drive of the base: "\F" against "C:\X\" gives "C:\F".
    if (rest[0] == '\\') work_base[work_base[1] == ':' ? 2 : 0] = '\0';

    // rest still points into path, so the parts are joined in a separate buffer before path is
    // overwritten.
    char result[kWork * 2];
    std::snprintf(result, sizeof result, "%s%s", work_base, rest);
    if (size > 0) std::snprintf(path, size, "%s", result);
    return path;
}
