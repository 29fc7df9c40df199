// press on any member. The first byte chooses: bit 0 keeps the stored bytes as they are (so that the
// block CRCs are checked and mostly fail); otherwise the rest is taken as the payload and given correct
// block CRCs, which lets the fuzzer past them to the decoder. Bit 1: the recoverable CRC switch; bit 2:
// the small input buffer; bit 3: a bare stream without block CRCs; bit 4: a split member. The next
// two bytes give the expanded length (at most 65,535).
#include "press/press.h"
#include "codec/member_blocks.h"
#include "fuzz_machine.h"

#include <vector>

namespace {

void quiet(const char*) {}

uint16_t discard(const uint8_t*, uint16_t count) {
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    fuzz_drive();
    const uint8_t mode = data[0];
    const uint32_t expanded = data[1] | data[2] << 8;
    std::vector<uint8_t> stored(data + 3, data + size);
    if (!(mode & 1) && !(mode & 8)) stored = add_block_crcs(stored.data(), stored.size());
    const DosHandle in = fuzz_file(stored.data(), stored.size());
    try {
        press(kPressSetUp | kPressExpand, (mode & 4) ? kPressLowMemory : kPressNormal, 0, 0, nullptr, nullptr,
              quiet, quiet, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0);
        uint32_t budget = 0, left = 0;
        const int r = press(kPressExpand, 0, in, kNoHandle, nullptr, discard, quiet, quiet, nullptr,
                            static_cast<uint32_t>(stored.size()), expanded, &budget, &left,
                            (mode & 16) ? 0 : 1, (mode & 8) ? 0 : 1, (mode & 2) ? 1 : 0);
        if (r == 0 && left != 0) __builtin_trap();
        press(kPressRelease, 0, 0, 0, nullptr, nullptr, quiet, quiet, nullptr, 0, 0, nullptr, nullptr, 0, 0,
              0);
    } catch (const HostExit&) {
    }
    dos_close(in);
    return 0;
}
