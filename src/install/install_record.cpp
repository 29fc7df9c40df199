/*
 * Turns the outcome for each output path into one event of the run record, giving the path in both
 * its DOS and host forms. Only written files also carry size, CRC and date, taken from the entry
 * and not read back from the disk.
 */
#include "install/install_record.h"

#include "platform/dos/dos.h"
#include "runtime/run_record.h"

#include <cstdio>

void record_written(const FileEntry& entry, const char* path) {
    if (!record_active()) return;
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X", entry.crc);
    // The date the file got, which is the library's unless the clock skips that hour.
    uint16_t date = uint16_t(entry.stamp >> 16), time = uint16_t(entry.stamp);
    // Has to run before the date is turned into text below, so that the record shows the adjusted
    // stamp.
    dos_stamp_kept(date, time);
    record_event("file", {dos_field("dos", path), host_of(path), number_field("size", entry.size),
                          host_field("crc", crc), host_field("date", dos_stamp_text(date, time)),
                          flag_field("appended", entry.flags & kEntryAppend)});
}

void record_directory(const char* path) {
    record_event("directory", {dos_field("dos", path), host_of(path)});
}

void record_skipped(const char* path, const char* reason) {
    record_event("skipped", {dos_field("dos", path), host_of(path), dos_field("reason", reason)});
}
