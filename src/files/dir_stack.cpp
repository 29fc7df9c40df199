/*
 * Keeps a last-in, first-out stack of drive and directory pairs in one static object. ESaveCWD
 * records where the program is, and ERestoreCWD goes back to the newest record and drops it, so
 * calls must be paired and nested. A failed check or DOS call ends in fatal_stop.
 */
#include "files/dir_stack.h"

#include "files/file_ops.h"
#include "platform/dos/dos.h"
#include "runtime/alloc.h"
#include "runtime/fatal.h"

#include <cstring>

namespace {

constexpr int kLevels = 10;
constexpr uint16_t kDirSize = 260;

struct SavedDir {
    char drive;
    char* dir; // allocated on the first use of the level
};

struct DirStack {
    // Index of the newest saved entry; -1 means empty, and 9 is the highest usable level.
    int level = -1;
    SavedDir saved[kLevels] = {};
};

DirStack& dir_stack() {
    static DirStack stack;
    return stack;
}

} // namespace

void ESaveCWD() {
    DirStack& stack = dir_stack();
    int level = stack.level + 1;
    if (level < 0 || level >= kLevels) fatal_stop("ERestoreCWD: pp_index out of range.");
    SavedDir& slot = stack.saved[level];
    if (!slot.dir) EMemCalloc(&slot.dir, kDirSize, 1, "ESaveCWD()");

    char cwd[kDirSize];
    char* text = cwd;
    EGetCWD(&text, cwd, kDirSize, "ESaveCWD(): Error - unable to save Current Working Directory");
    for (char* p = cwd; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
    // Splits off the drive: "C:\DOS" is kept as 'C' and "\DOS". Without a prefix the drive is
    // asked from DOS.
    if (cwd[0] >= 'A' && cwd[0] <= 'Z' && cwd[1] == ':') {
        slot.drive = cwd[0];
        std::memcpy(slot.dir, cwd + 2, std::strlen(cwd + 2) + 1);
    } else {
        slot.drive = static_cast<char>('A' + dos_get_drive());
        std::memcpy(slot.dir, cwd, std::strlen(cwd) + 1);
    }
    // Raised only once the slot is filled, so the level never points at a half-written entry.
    stack.level = level;
}

void ERestoreCWD() {
    DirStack& stack = dir_stack();
    if (stack.level < 0 || stack.level >= kLevels) fatal_stop("ERestoreCWD: pp_index out of range.");
    SavedDir& slot = stack.saved[stack.level];
    if (!slot.dir) fatal_stop("Attempt to use ERestoreCWD() without calling ESaveCWD() first");
    uint8_t drive = static_cast<uint8_t>(slot.drive - 'A');
    // The drive goes first because the saved path has no drive letter, and DOS applies it to the
    // current drive.
    dos_select_drive(drive);
    if (dos_get_drive() != drive) fatal_stop("ERestoreCWD: Could not change to original drive.");
    if (dos_chdir(slot.dir) != DosError::None)
        fatal_stop("ERestoreCWD: Could not change to original directory.");
    EMemFree(&slot.dir);
    stack.level--;
}

void dir_stack_forget() {
    dir_stack() = DirStack{};
}
