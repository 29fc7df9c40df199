/*
 * Reads one record header from a library, checks it in stages and decodes it only once its CRC
 * holds. The raw bytes go into one heap buffer that is shared by all calls, so each call
 * overwrites the last header. Failures return 1, and the caption decides whether most of them are
 * shown.
 */
#include "engine/library_record.h"

#include "engine/crc.h"
#include "runtime/alloc.h"
#include "ui/prompts.h"
#include "ui/window.h"

#include <cstring>

namespace {

constexpr uint16_t kHeaderBuffer = 256;

// The raw header, in a buffer made once for the run.
uint8_t* h_read_buffer = nullptr;

uint8_t* header_buffer() {
    if (!h_read_buffer) EMemCalloc(&h_read_buffer, 1, kHeaderBuffer, "h_read");
    return h_read_buffer;
}

// Returns only after the wait for Esc, so h_read fails once the user has seen the message.
void report(const char* caption, const char* first, const char* second) {
    wputs(error_box, "%s", first);
    if (second) wputs(error_box, "%s", second);
    wputs(error_box, nullptr);
    wputs(error_box, "Operation aborted.");
    wputs(error_box, nullptr);
    wputs(error_box, "%s", caption);
    wait_for_esc(error_box);
}

bool read_exactly(DosHandle handle, uint8_t* into, uint16_t count) {
    uint16_t got = 0;
    return dos_read(handle, into, count, got) == DosError::None && got == count;
}

} // namespace

int h_read(DosHandle handle, LibraryRecord& out, const char* caption) {
    uint8_t* raw = header_buffer();
    std::memset(raw, 0, kHeaderBuffer);
    out = LibraryRecord{};
    // A short read here fails silently even with a caption.
    if (!read_exactly(handle, raw, 4)) return 1;
    // Set before the checks, so a caller can see the type and length of a refused header too.
    out.type = raw[2];
    out.header_length = raw[3];
    if (raw[3] != kRecordHeaderSize || raw[0] != 'R' || raw[1] != 'R') {
        if (caption) report(caption, "Corrupted library file - Could not find sub-file header.", nullptr);
        return 1;
    }
    // The length byte has just been checked against kRecordHeaderSize, so a fixed count takes the
    // rest.
    if (!read_exactly(handle, raw + 4, kRecordHeaderSize - 4)) {
        if (caption)
            report(caption, "Corrupted library file - The End Of File marker was encountered",
                   "before it should have (the file is probably severely damaged)");
        return 1;
    }
    // Tested before the CRC, so an unknown type is reported as such even when the header is also
    // damaged.
    if (raw[2] != kRecordMember) {
        // Reported with or without a caption: nothing after this record can be read.
        wputs(error_box, "Corrupted library file - Unknown record type %d.  This compressed", raw[2]);
        wputs(error_box, "file is unreadable beyond this point.");
        wputs(error_box, nullptr);
        wputs(error_box, "Operation aborted.");
        wputs(error_box, nullptr);
        wputs(error_box, nullptr);
        wait_for_esc(error_box);
        return 1;
    }
    uint16_t crc = kCrcStart;
    // The sum skips the two R bytes and takes in the stored CRC, which brings an intact header to
    // exactly 0.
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

void h_read_forget() {
    // Only the pointer is dropped, nothing is freed; the next h_read allocates a new buffer.
    h_read_buffer = nullptr;
}
