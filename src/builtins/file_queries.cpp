// Whether files and directories are there, how long a file is, and the CRC of its contents.
#include "builtins/builtin_args.h"
#include "builtins/file_functions.h"
#include "codec/crc.h"
#include "files/file_ops.h"
#include "press/updcrc.h"
#include "runtime/alloc.h"
#include "runtime/run_buffers.h"
#include "script/arguments.h"

namespace {

// Opened for reading without a question; kNoHandle when the file is not there or cannot be opened.
DosHandle open_quietly(const char* path) {
    // A missing file is answered here, so s_open_file is called just for a path that file_exists
    // has accepted.
    if (!file_exists(path)) return kNoHandle;
    return s_open_file(path, kModeRead | kModeBinary, 0, nullptr);
}

void crc_of_file(Project& project, DosHandle handle, Variable& self) {
    char* path = get_upper_text(project, handle);
    // Stays as the result when the file cannot be opened. A CRC is 16 bits without sign, 0 to
    // 65535, so it cannot be mistaken for -1.
    self.int_value = -1;
    DosHandle file = open_quietly(path);
    if (file != kNoHandle) {
        int32_t length = s_seek(file, 0, kSeekEnd, path, nullptr);
        // The seek to the end gave the length; without this one calc_crc would start reading at
        // the end of the file.
        s_seek(file, 0, kSeekSet, path, nullptr);
        uint8_t* buffer = run_buffers.crc_work;
        uint16_t size = 4096;
        // The 4096 goes with the run's shared work buffer. Without that buffer one is allocated
        // for this call, and size is passed along to be set to match it.
        if (!buffer) EMemCallocLargest(&buffer, 512, 30720, &size, self.name);
        uint16_t crc = kCrcStart;
        // An empty file skips this and yields kCrcStart. A negative length must not get through
        // either: the cast would turn it into a huge count.
        if (length > 0) calc_crc(crc, file, static_cast<uint32_t>(length), size, buffer);
        // The shared buffer belongs to run_buffers and must outlive this call, so just a buffer
        // allocated here is freed.
        if (buffer != run_buffers.crc_work) EMemFree(&buffer);
        self.int_value = crc;
        s_close(&file, path, self.name);
    }
    release_text(path);
}

} // namespace

void b_exists(Project& project, DosHandle handle, Variable& self) {
    char* text = get_bare_or_listed_text(project, handle);
    self.int_value = file_exists(text) ? 1 : 0;
    release_text(text);
}

void b_direxists(Project& project, DosHandle handle, Variable& self) {
    char* text = get_upper_text(project, handle);
    // An empty path gives 0 without is_directory being asked.
    self.int_value = *text && is_directory(text) ? 1 : 0;
    release_text(text);
}

void b_filesize(Project& project, DosHandle handle, Variable& self) {
    char* path = get_upper_text(project, handle);
    self.int_value = -1;
    DosHandle file = open_quietly(path);
    if (file != kNoHandle) {
        // The end position is the length in bytes: 0 for an empty file, against -1 for one that
        // did not open.
        self.int_value = s_seek(file, 0, kSeekEnd, path, nullptr);
        s_close(&file, path, "f_getsize");
    }
    release_text(path);
}

void b_crcfile(Project& project, DosHandle handle, Variable& self) {
    crc_of_file(project, handle, self);
}

void b_filecrc(Project& project, DosHandle handle, Variable& self) {
    crc_of_file(project, handle, self);
}
