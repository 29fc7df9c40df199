// The -lh5- decoder on any stream: the first four bytes give the length to expand (at most 256 KB),
// the rest is the stream, read as the installer reads a member's payload.
#include "codec/lh5.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint32_t length = (data[0] | data[1] << 8 | data[2] << 16 | uint32_t{data[3]} << 24) & 0x3FFFF;
    std::vector<uint8_t> out;
    const Lh5Status s = lh5_expand(data + 4, size - 4, static_cast<uint32_t>(size - 4 + 2), length, out);
    if (s == Lh5Status::Ok && out.size() != length) __builtin_trap();
    return 0;
}
