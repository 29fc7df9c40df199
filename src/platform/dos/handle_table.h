// The open files of the process: DOS handles 0-19 as the program prefix's file table holds them.
#pragma once

#include "platform/dos/dos_state.h"
#include "platform/drives/drive.h"

#include <cstdint>
#include <memory>
#include <string>

enum class DeviceKind : uint8_t { None, Nul, Con };

struct OpenFile {
    int fd = -1; // host descriptor; -1 for a device
    DeviceKind device = DeviceKind::None;
    uint8_t drive = 0;       // 0 = A:
    uint8_t mode = 0;        // DOS access mode
    std::string path;        // canonical DOS path on the drive
    bool written = false;    // set archive and keep the file time honest at close
    bool time_set = false;   // the program set the date and time: keep them at close
    bool moved_time = false; // written since the date and time were set
    uint16_t date = 0, time = 0;
    std::unique_ptr<LaterFile> later; // a new file written behind: its data, until it is closed
    std::unique_ptr<DriveFile> own;   // a file the drive keeps itself (on a disk image)
};

// Closes a file written behind whose handle goes without the program closing it (a full handle table,
// a restart): the file is made as at a close.
void later_close(OpenFile& file);

// DOS's own limit without FILES= raised: 20 handles per process, 0-4 taken by the standard devices.
constexpr int kHandleLimit = 20;
constexpr int kFirstFileHandle = 5;

// A free handle for file (kNoHandle and TooManyOpenFiles when the table is full).
DosError handle_open(std::unique_ptr<OpenFile> file, DosHandle& handle);
// The open file of a handle, or null (InvalidHandle recorded as the last error).
OpenFile* handle_get(DosHandle handle);
void handle_release(DosHandle handle);
