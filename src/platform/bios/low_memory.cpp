// The first megabyte as a program reads it: vectors, BIOS data area, DOS's lists and memory chain, and
// the CMOS behind ports 70h/71h.
#include "platform/bios/low_memory.h"

#include "platform/bios/keyboard.h"
#include "platform/bios/video.h"
#include "platform/machine/machine.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kMegabyte = 1u << 20;
constexpr uint16_t kBiosSegment = 0xF000, kIretOffset = 0xFF53;
constexpr uint16_t kLolSegment = 0x0116, kLolOffset = 0x0026;
constexpr uint16_t kFirstBlock = 0x0253;   // DOS's own block: buffers, drivers, the EMM header
constexpr uint16_t kEmmHeader = 0x0260;    // inside it
constexpr uint16_t kFirstProgram = 0x0300; // the resident programs follow DOS's block
constexpr uint16_t kPrefixParagraphs = 0x10;

struct FreeBytes {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};

struct LowMemory {
    // Taken zeroed from the host, whose fresh pages cost nothing until written: of the megabyte only the
    // few pages the tables fill take room in the process.
    std::unique_ptr<uint8_t[], FreeBytes> bytes;
    MemoryMap map{};
    bool laid_out = false;
    uint8_t cmos_index = 0;
};

LowMemory& low() {
    static LowMemory m;
    return m;
}

uint32_t linear(uint16_t segment, uint16_t offset) {
    return (uint32_t{segment} * 16 + offset) % kMegabyte;
}

void put_word(uint8_t* b, uint32_t at, uint16_t value) {
    b[at] = static_cast<uint8_t>(value);
    b[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put_block(uint8_t* b, uint16_t segment, char signature, uint16_t owner, uint16_t size) {
    uint32_t at = linear(segment, 0);
    b[at] = static_cast<uint8_t>(signature);
    put_word(b, at + 1, owner);
    put_word(b, at + 3, size);
}

void lay_out(LowMemory& m) {
    const MachineProfile& pc = machine();
    m.bytes.reset(static_cast<uint8_t*>(std::calloc(kMegabyte, 1)));
    if (!m.bytes) throw std::bad_alloc();
    uint8_t* b = m.bytes.get();

    b[linear(kBiosSegment, kIretOffset)] = 0xCF;
    for (int vector = 0; vector < 256; ++vector) {
        put_word(b, vector * 4u, kIretOffset);
        put_word(b, vector * 4u + 2, kBiosSegment);
    }
    if (pc.ems.present) {
        put_word(b, 0x67 * 4u, 0);
        put_word(b, 0x67 * 4u + 2, kEmmHeader);
        std::memcpy(&b[linear(kEmmHeader, 0x0A)], "EMMXXXX0", 8);
    }
    b[linear(kBiosSegment, 0xFFFE)] = pc.model_byte;

    // The chain: DOS's block, one block per resident program (its prefix, then its image with the text
    // at the given offset), free memory if any is left, and last the running program's block up to the
    // top of conventional memory.
    put_word(b, linear(kLolSegment, kLolOffset - 2), kFirstBlock);
    uint16_t top = static_cast<uint16_t>(pc.conventional_kb * 64u);
    uint16_t next = kFirstProgram;
    std::vector<uint16_t> blocks = {kFirstBlock};
    for (const ResidentImage& image : pc.resident_images) {
        uint16_t prefix = static_cast<uint16_t>(next + 1);
        uint32_t image_bytes = uint32_t{image.offset} + image.text.size();
        uint16_t size = static_cast<uint16_t>(kPrefixParagraphs + (image_bytes + 15) / 16);
        b[linear(prefix, 0)] = 0xCD; // INT 20h, as every prefix begins
        b[linear(prefix, 1)] = 0x20;
        std::memcpy(&b[linear(prefix + kPrefixParagraphs, image.offset)], image.text.data(),
                    image.text.size());
        put_block(b, next, 'M', prefix, size);
        blocks.push_back(next);
        next = static_cast<uint16_t>(next + size + 1);
    }
    uint32_t used = (uint32_t{pc.conventional_kb} * 1024 - pc.free_bytes) / 16;
    uint16_t own = static_cast<uint16_t>(used > next ? used : next);
    if (own > next) {
        put_block(b, next, 'M', 0, static_cast<uint16_t>(own - next - 1));
        blocks.push_back(next);
    }
    put_block(b, kFirstBlock, 'M', 0x0008, static_cast<uint16_t>(kFirstProgram - kFirstBlock - 1));
    uint16_t psp = static_cast<uint16_t>(own + 1);
    put_block(b, own, 'Z', psp, static_cast<uint16_t>(top > psp ? top - psp : 0));
    b[linear(psp, 0)] = 0xCD;
    b[linear(psp, 1)] = 0x20;

    m.map = MemoryMap{kLolSegment, kLolOffset, kFirstBlock, psp};
    m.laid_out = true;
}

LowMemory& memory() {
    LowMemory& m = low();
    if (!m.laid_out) lay_out(m);
    return m;
}

// The BIOS data area's bytes that others keep: read where they live.
bool live_byte(uint32_t at, uint8_t& value) {
    const MachineProfile& pc = machine();
    if (at >= 0x400 && at < 0x410) {
        uint32_t slot = (at - 0x400) / 2;
        uint16_t port = slot < 4 ? pc.com_ports[slot] : pc.lpt_ports[slot - 4];
        value = static_cast<uint8_t>(at % 2 ? port >> 8 : port);
        return true;
    }
    switch (at) {
    case 0x417: value = bios_shift_state(); return true;
    case 0x449: value = bios_get_mode(); return true;
    case 0x487: value = pc.video.bios_state_byte; return true;
    default: return false;
    }
}

} // namespace

uint8_t mem_read(uint16_t segment, uint16_t offset) {
    uint32_t at = linear(segment, offset);
    uint8_t value = 0;
    if (live_byte(at, value)) return value;
    return memory().bytes[at];
}

uint16_t mem_read_word(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(mem_read(segment, offset) |
                                 mem_read(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

void mem_write(uint16_t segment, uint16_t offset, uint8_t value) {
    uint32_t at = linear(segment, offset);
    if (at == 0x417) {
        bios_set_shift_state(value);
        return;
    }
    memory().bytes[at] = value;
}

MemoryMap memory_map() {
    return memory().map;
}

void low_memory_boot() {
    low().laid_out = false;
    low().bytes.reset();
}

void cmos_select(uint8_t index) {
    low().cmos_index = index & 0x7F;
}

uint8_t cmos_data() {
    uint16_t kb = machine().extended_kb;
    switch (low().cmos_index) {
    case 0x17: return static_cast<uint8_t>(kb);
    case 0x18: return static_cast<uint8_t>(kb >> 8);
    default: return 0;
    }
}
