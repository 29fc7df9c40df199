/*
 * Turns finished output files, new directories and skipped files into events of the run record,
 * each giving the DOS path beside its host form.
 */
#include "install/install_record.h"

#include "runtime/run_record.h"

#include <cstdio>

void record_written(const FileEntry& entry, const char* path) {
    if (!record_active()) return;
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X", entry.crc);
    // The stamp holds the date in its upper 16 bits and the time in its lower 16.
    record_event("file",
                 {dos_field("dos", path), host_of(path), number_field("size", entry.size),
                  host_field("crc", crc),
                  host_field("date", dos_stamp_text(uint16_t(entry.stamp >> 16), uint16_t(entry.stamp))),
                  flag_field("appended", entry.flags & kEntryAppend)});
}

void record_directory(const char* path) {
    record_event("directory", {dos_field("dos", path), host_of(path)});
}

void record_skipped(const char* path, const char* reason) {
    record_event("skipped", {dos_field("dos", path), host_of(path), dos_field("reason", reason)});
}
