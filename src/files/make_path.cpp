/*
 * Walks down the path by changing into each component and making it only when that fails, so the
 * DOS current directory itself marks how far the walk has come. The first failure ends the loop,
 * and the old directory is entered again in either case.
 */
#include "files/make_path.h"

#include "files/file_ops.h"
#include "runtime/alloc.h"
#include "runtime/critical_error.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr uint16_t kSavedSize = 260;
}

int make_path(const char* path, MakingNote note, void* context, char* failed) {
    // Kept without the directory stack, whose restore is fatal: a drive without a disk fails here only.
    char saved[kSavedSize];
    char* kept = saved;
    const bool have_saved = EGetCWD(&kept, saved, sizeof saved, nullptr) == 0;
    char* copy = nullptr;
    EMemCalloc(&copy, 1, 200, "mkpath");
    // strncpy adds no zero after 199 characters, so the block's last byte must already be zero.
    std::strncpy(copy, path, 199);
    const size_t length = std::strlen(copy);
    if (length > 0 && copy[length - 1] == '\\') copy[length - 1] = 0;
    change_dir("\\", nullptr);
    int result = kMakePathDone;
    for (char* part = copy; part && result == kMakePathDone;) {
        char* slash = std::strchr(part, '\\');
        if (slash) *slash = 0;
        // "\A\B" gives the parts "", "A" and "B"; the empty one is skipped.
        if (part[0] && change_dir(part, nullptr) != 0) {
            // Not there yet: that is no error for a later message.
            last_error_text(nullptr);
            if (note) note(part, context);
            if (make_dir(part) != 0)
                result = kMakePathCannotMake;
            else if (change_dir(part, nullptr) != 0)
                result = kMakePathCannotEnter;
            if (result != kMakePathDone && failed) std::snprintf(failed, 200, "%s", part);
        }
        part = slash ? slash + 1 : nullptr;
    }
    EMemFree(&copy);
    // saved + 2 skips the "X:" in front of the path.
    if (have_saved && change_dir(saved + 2, nullptr) != 0) last_error_text(nullptr);
    return result;
}
