// The working state of the installation phase, shared by its files: the input handle it reads the
// library through, the one output handle, the copies whose data wait in the copy buffer, and the label
// of the output disk now in use.
#pragma once

#include "platform/dos/dos.h"
#include "records/declarations.h"
#include "records/project.h"

#include <cstdint>

struct InstallState {
    Project* project = nullptr;
    DosHandle input = kNoHandle;
    uint32_t library_start = 0; // where the first record lies; 0 when the handle already stands there
    DosHandle output = kNoHandle;
    FileEntry* pending = nullptr; // copies of the entries whose data is in the copy buffer, reading order
    // The stretch of the library the copy buffer holds (read in one piece): window_length bytes from
    // window_start on, while input and the buffer are the ones it was read through.
    DosHandle window_input = kNoHandle;
    const uint8_t* window_buffer = nullptr;
    uint32_t window_start = 0;
    uint32_t window_length = 0;
    char* disk_label = nullptr; // 100 bytes, tag "copy_file"
    char* out_path = nullptr;   // 150 bytes each, tag "s_open_out"
    char* out_path2 = nullptr;
    char* progress_line = nullptr; // 256 bytes, tag "display_copy_progress"
    int damaged_skipped = 0;       // damaged files the user chose to go without
};

inline InstallState install_state{};

// The output drive's letter of a path ("X:..."), else of @OUTDRIVE.
char output_drive_of(const Project& project, const FileEntry& entry);

// The output path of the entry in the phase's buffer.
const char* build_output_path(Project& project, FileEntry& entry);

// Whether the member's stored bytes can give its expanded size at all: a stored member holds exactly
// that many, a compressed one some stream.
bool stored_size_fits(const FileEntry& entry);
// The damaged-input question: Y marks the entry skipped (and the run as failed), N ends the run.
void ask_skip_damaged_input(Project& project, FileEntry& entry, const char* path);
// Damaged data must not stay where the product expects a good file.
void remove_damaged_output(Project& project, const FileEntry& entry, const char* path);

// Whether the entry's file is to be read back and its CRC compared.
inline bool wants_check(const Project& project, const FileEntry& entry) {
    return (entry.flags & kEntryVerify) || (project.flags & kProjectVerify);
}
