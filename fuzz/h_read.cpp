// h_read over any library: walks the records as the library reader does, silently, then reads the
// first header once more with a caption, so that every report is shown (and answered with Esc).
#include "press/h_read.h"
#include "codec/library_record.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_drive();
    const DosHandle h = fuzz_file(data, size);
    try {
        fuzz_keys();
        LibraryRecord r;
        uint32_t at = 0;
        for (int records = 0; records < 1000 && h_read(h, r, nullptr) == 0; ++records) {
            if (r.name[13] != '\0' || r.header_length != kRecordHeaderSize) __builtin_trap();
            at += kRecordHeaderSize + r.stored_size;
            uint32_t now = 0;
            if (at >= size || dos_seek(h, static_cast<int32_t>(at), kSeekSet, now) != DosError::None) break;
            fuzz_keys();
        }
        uint32_t now = 0;
        dos_seek(h, 0, kSeekSet, now);
        fuzz_keys();
        h_read(h, r, "read_lib 2");
    } catch (const HostExit&) {
    }
    dos_close(h);
    return 0;
}
