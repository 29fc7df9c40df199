// Making every missing directory of a path on the current drive, one component after the other from
// the drive's root.
#pragma once

// Told each component before it is made.
using MakingNote = void (*)(const char* component, void* context);

constexpr int kMakePathDone = 0, kMakePathCannotMake = 1, kMakePathCannotEnter = 2;

// path: at most 199 characters are used, one closing backslash is dropped; its components are taken from
// the root of the current drive. The current directory is kept, where the drive lets it be entered again. kMakePathDone when every directory
// exists afterwards; otherwise the component that failed is copied into failed (200 bytes, may be null).
int make_path(const char* path, MakingNote note, void* context, char* failed);
