// Reading and checking one library header from a DOS handle, and the reports of a damaged library.
#include "press/h_read.h"

#include "codec/crc.h"
#include "press/updcrc.h"
#include "runtime/alloc.h"

#include <cstdio>
#include <cstring>

namespace {

// Both entry points check a header in one zeroed scratch buffer and call decode_record_header only
// once signature, length, type and CRC have passed. h_read fills the buffer from a handle in two
// steps and reports damage through library_report; h_parse copies bytes already in memory and
// stays silent.
constexpr uint16_t kHeaderBuffer = 256;

// The raw header, in a buffer made once for the run.
uint8_t* h_read_buffer = nullptr;

// Allocates on first use, so the pointer must be forgotten whenever the allocator releases its
// blocks; otherwise the next header would be written into released memory.
uint8_t* header_buffer() {
    if (!h_read_buffer) EMemCalloc(&h_read_buffer, 1, kHeaderBuffer, "h_read");
    return h_read_buffer;
}

void report_on_stderr(const char* const* lines, int count) {
    for (int i = 0; i < count; ++i) std::fprintf(stderr, "%s\n", lines[i] ? lines[i] : "");
}

LibraryReport library_report = report_on_stderr;

// Builds at most six lines, which just fills the array: two of text, a blank, the abort line, a
// blank and the caption. Null entries stand for blank lines.
void report(const char* caption, const char* first, const char* second) {
    const char* lines[6];
    int count = 0;
    lines[count++] = first;
    if (second) lines[count++] = second;
    lines[count++] = nullptr;
    lines[count++] = "Operation aborted.";
    lines[count++] = nullptr;
    lines[count++] = caption;
    library_report(lines, count);
}

// A read that succeeds but delivers fewer bytes than asked counts as a failure too.
bool read_exactly(DosHandle handle, uint8_t* into, uint16_t count) {
    uint16_t got = 0;
    return dos_read(handle, into, count, got) == DosError::None && got == count;
}

} // namespace

int h_read(DosHandle handle, LibraryRecord& out, const char* caption) {
    uint8_t* raw = header_buffer();
    std::memset(raw, 0, kHeaderBuffer);
    out = LibraryRecord{};
    if (!read_exactly(handle, raw, 4)) return 1;
    // Set before the checks, so a caller can still see type and length after a later failure.
    out.type = raw[2];
    out.header_length = raw[3];
    if (raw[3] != kRecordHeaderSize || raw[0] != 'R' || raw[1] != 'R') {
        if (caption) report(caption, "Corrupted library file - Could not find sub-file header.", nullptr);
        return 1;
    }
    if (!read_exactly(handle, raw + 4, kRecordHeaderSize - 4)) {
        if (caption)
            report(caption, "Corrupted library file - The End Of File marker was encountered",
                   "before it should have (the file is probably severely damaged)");
        return 1;
    }
    if (raw[2] != kRecordMember) {
        // Reported with or without a caption: nothing after this record can be read.
        char first[80];
        std::snprintf(first, sizeof first,
                      "Corrupted library file - Unknown record type %d.  This compressed", raw[2]);
        const char* lines[] = {
            first, "file is unreadable beyond this point.", nullptr, "Operation aborted.", nullptr, nullptr};
        // The last line is null because caption may be null here.
        library_report(lines, 6);
        return 1;
    }
    uint16_t crc = kCrcStart;
    // The fold skips the two signature bytes, covering 39 of the 41, and must come out at zero.
    updcrc(crc, raw + 2, kRecordHeaderSize - 2);
    if (crc != 0) {
        if (caption)
            report(caption, "Corrupted library file header -- This compressed file",
                   "is corrupted and unreadable beyond this point.");
        return 1;
    }
    decode_record_header(raw, out);
    return 0;
}

int h_parse(const uint8_t* bytes, LibraryRecord& out) {
    // Through the same buffer and CRC table as h_read, so that the run's memory is the same either way.
    uint8_t* raw = header_buffer();
    std::memset(raw, 0, kHeaderBuffer);
    // The caller must supply at least kRecordHeaderSize bytes; no length is passed to check.
    std::memcpy(raw, bytes, kRecordHeaderSize);
    out = LibraryRecord{};
    if (raw[3] != kRecordHeaderSize || raw[0] != 'R' || raw[1] != 'R' || raw[2] != kRecordMember) return 1;
    uint16_t crc = kCrcStart;
    updcrc(crc, raw + 2, kRecordHeaderSize - 2);
    if (crc != 0) return 1;
    decode_record_header(raw, out);
    return 0;
}

void h_read_set_report(LibraryReport report) {
    // Null restores standard error, so library_report can be called without a test.
    library_report = report ? report : report_on_stderr;
}

void h_read_forget() {
    // The report operation set by the caller is kept.
    h_read_buffer = nullptr;
}
