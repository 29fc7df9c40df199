// The checked file operations. Each takes a caption, the name of the calling operation: with one, a
// failure is shown in a box with the DOS sentence and the user may retry or abort; without one (null)
// the failure is returned quietly.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>

// Open modes of s_open_file: an access mode in the low bits and these flags.
constexpr uint16_t kModeRead = 0x0000, kModeWrite = 0x0001, kModeReadWrite = 0x0002, kModeAccess = 0x0003;
constexpr uint16_t kModeCreate = 0x0100;    // create when missing
constexpr uint16_t kModeTruncate = 0x0200;  // empty an existing file
constexpr uint16_t kModeExclusive = 0x0400; // with kModeCreate: fail when the file exists
constexpr uint16_t kModeAppend = 0x0800;    // start at the end
constexpr uint16_t kModeBinary = 0x8000;    // accepted; handles never translate line ends
// Permission of a created file: without kPermWrite it is created read-only.
constexpr uint16_t kPermRead = 0x0100, kPermWrite = 0x0080;

// The count read, or -1. With a caption anything short of count is a failure; a retry reads again from
// the handle's present position.
int s_read(DosHandle handle, void* buffer, uint16_t count, const char* caption);
// Reads ahead: up to count bytes from position at, of which the first need must be there (fewer than
// count only where the file ends). While they cannot be read it asks Retry or Abort, and each try starts
// again at at, so that the buffer never holds bytes from two places. The count read.
int s_read_from(DosHandle handle, uint32_t at, void* buffer, uint16_t count, uint16_t need);
// The bytes written, or -1 when DOS refused without a caption. With a caption a short write may end the
// run with the disk-full message (drive is the letter whose free space is read); a retry writes the bytes
// not yet written.
int s_write(char drive, const void* buffer, uint16_t count, DosHandle handle, const char* caption);
// The end of a write the disk has no room for, the error box already holding the DOS sentence and
// "Unable to write file": the drive's free space and the bytes still to be written follow, then Esc
// ends the run as a failure.
[[noreturn]] void stop_disk_full(char drive, int32_t free, uint32_t count);
// The new position, or -1. whence: kSeekSet, kSeekCur, kSeekEnd.
int32_t s_seek(DosHandle handle, int32_t position, uint8_t whence, const char* file_name,
               const char* caption);
// 0, or -1; the handle becomes kNoHandle once closed.
int s_close(DosHandle* handle, const char* file_name, const char* caption);
DosHandle s_open_file(const char* path, uint16_t mode, uint16_t permission, const char* caption);
// stamp: date in the high 16 bits, time in the low 16 bits. 0, or -1 when the user chose Ignore.
int s_set_ftime(DosHandle handle, uint32_t stamp, const char* path, const char* caption);

// Uncaptioned.
uint32_t s_get_ftime(DosHandle handle); // 0 when DOS fails
bool file_exists(const char* path);     // any entry, hidden, system and directories included
bool is_directory(const char* path);
int32_t file_size(const char* path); // -1 when nothing is found
// The full name DOS gives a path ("C:\DIR\NAME.EXT", "C:\" for a root), existing or not; false when it
// names no drive or no valid name.
bool full_name(const char* path, char out[128]);
// Whether two paths name one entry: their full names are equal.
bool same_entry(const char* a, const char* b);
// Whether the path names the root of a drive, which no directory search finds.
bool is_drive_root(const char* path);

// The current directory of the current drive as "X:\PATH", at most size - 1 characters, into buffer or,
// without one, into a block of size bytes (tag "EGetCWD"). 0; 1 when it cannot be read and there is no
// caption; with one the failure is shown with the caption and the user may retry or abort.
int EGetCWD(char** out, char* buffer, uint16_t size, const char* caption);

// A directory search with DOS wildcards: first starts it, later calls continue from record. 0 when an
// entry was found, with result_path (260 bytes) = the pattern's directory part + the found name; else the
// DOS error, or 1 for an empty pattern.
int EDirFind(bool first, const char* pattern, DosFindRecord* record, uint8_t attrs, char* result_path);

// Whole-file copy keeping the date and time; every failure is fatal. The bytes copied.
int32_t s_copy(const char* input_path, const char* output_path);
// Copies length bytes (-1: up to the end of the input) from the input's present position.
int32_t s_copy_handles_len(DosHandle input, DosHandle output, int32_t length);

// The other uncaptioned DOS operations, each on a copy of the path (at most 259 characters): 0 or the
// DOS error.
int get_file_attr(const char* path, uint8_t* attr);
int set_file_attr(const char* path, uint8_t attr);
int rename_file(const char* from, const char* to);
int replace_file(const char* from, const char* to); // an existing file under to is replaced in one step
int delete_file(const char* path);
int make_dir(const char* path);
int remove_dir(const char* path);
// With a caption a failure is fatal, with the caption as its text.
int change_dir(const char* path, const char* caption);
uint8_t current_drive();                  // 0 for A:
void select_drive(uint8_t drive);         // 0 for A:
const char* env_lookup(const char* name); // the name is cut to 299 characters; null when not set
