#include "driver/buffers.h"

#include "codec/library_record.h"
#include "platform/bios/keyboard.h"
#include "platform/dos/dos.h"
#include "press/h_read.h"
#include "press/press.h"
#include "runtime/alloc.h"
#include "runtime/exit_hooks.h"
#include "runtime/fatal.h"
#include "runtime/run_buffers.h"
#include "ui/prompts.h"
#include "ui/reports.h"

namespace {

constexpr uint32_t kMaxReserve = 5000;
constexpr uint32_t kMaxCopyBuffer = 0xFA00;   // 64,000
constexpr uint32_t kLowMemoryBuffer = 0x1400; // 5,120
constexpr uint16_t kCrcWork = 4096, kTextWork = 512;

bool codec_closed = false;

// How an engine message that its caller left to the default ends the run: after a key, as DOS did.
void end_on_key() {
    bios_read_key();
    end_process(1);
}

} // namespace

uint32_t farcoreleft() {
    // Asking for the whole megabyte must fail; DOS then names the largest block it has.
    uint16_t segment = 0, largest = 0;
    DosError e = dos_alloc_paragraphs(0xFFFF, segment, largest);
    // DOS counts in paragraphs of 16 bytes: 0x1000 of them give 65,536.
    if (e == DosError::InsufficientMemory) return uint32_t{largest} * 16;
    if (e != DosError::None) fatal_stop("Memory allocation error: farcoreleft");
    // The request was only a measurement, so a block that was granted goes straight back.
    if (dos_free_segment(segment) != DosError::None) fatal_stop("Unable to resize memory: farcoreleft");
    return uint32_t{0xFFFF} * 16;
}

// With 40,000 bytes free, 4,000 are kept back and 36,000 returned; with 100,000 the reserve stops
// at 5,000 and the remaining 95,000 are cut to 64,000.
uint16_t copy_buffer_size(uint32_t free_bytes, bool low_memory) {
    uint32_t reserve = free_bytes / 10;
    if (reserve > kMaxReserve) reserve = kMaxReserve;
    uint32_t size = free_bytes - reserve;
    uint32_t limit = low_memory ? kLowMemoryBuffer : kMaxCopyBuffer;
    if (size > limit) size = limit;
    // Both limits fit in 16 bits, so the cast loses nothing.
    return static_cast<uint16_t>(size);
}

void init(bool low_memory) {
    codec_closed = false;
    uint16_t size = copy_buffer_size(farcoreleft(), low_memory);
    RunBuffers& b = run_buffers;
    EMemCalloc(&b.copy_start, 1, size, "init");
    EMemCalloc(&b.crc_work, 1, kCrcWork, "init 2");
    EMemCalloc(&b.text_work, 1, kTextWork, "init 2");
    // Set up for expansion; the low-memory bias gives the decompressor small input buffers too.
    press(kPressSetUp | kPressExpand, low_memory ? kPressLowMemory : kPressNormal, kNoHandle, kNoHandle,
          nullptr, nullptr, fatal_stop, fatal_stop, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0);
    press_set_escape_poll(poll_escape);
    press_set_default_end(end_on_key);
    h_read_set_report(report_lines);
    b.copy_fill = b.copy_start;
    b.copy_end = b.copy_start + size;
}

void codec_close() {
    RunBuffers& b = run_buffers;
    if (codec_closed || !b.copy_start) return;
    press(kPressRelease, 0, kNoHandle, kNoHandle, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr,
          nullptr, 0, 0, 0);
    EMemFree(&b.copy_start);
    EMemFree(&b.crc_work);
    // Both pointed into the block just freed.
    b.copy_fill = b.copy_end = nullptr;
    codec_closed = true;
}
