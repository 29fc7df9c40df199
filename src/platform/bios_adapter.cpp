/*
 * Answers the display adapter's BIOS queries and port accesses from one shared record of facts,
 * register contents and a read counter. Installing new facts discards the registers and the
 * counter, then resets the video side. Port 3CEh stores an index that selects the register reached
 * through 3CFh, so the index has to be written first.
 */
#include "platform/bios_adapter.h"

#include "platform/video.h"

namespace {

struct AdapterState {
    AdapterFacts facts;
    unsigned retrace_reads = 0;
    uint8_t gc_index = 0;
    uint8_t gc_regs[16] = {};
};

AdapterState& adapter() {
    static AdapterState state;
    return state;
}

bool has_ega_bios(const AdapterFacts& f) {
    return f.adapter == "vga" || f.adapter == "ega";
}

} // namespace

const AdapterFacts& adapter_facts() {
    return adapter().facts;
}

void set_adapter_facts(const AdapterFacts& facts) {
    AdapterState& a = adapter();
    a = AdapterState{};
    a.facts = facts;
    video_reset();
}

void bios_ega_info(uint8_t& bh_mono, uint8_t& bl_memory, uint8_t& ch_features, uint8_t& cl_switches) {
    const AdapterFacts& f = adapter().facts;
    // Without an EGA or VGA BIOS the outputs keep whatever the caller put in them.
    if (!has_ega_bios(f)) return;
    uint8_t sw = f.ega_switches;
    bh_mono = (sw == 4 || sw == 5 || sw == 10 || sw == 11) ? 1 : 0;
    // Memory is coded in 64 KB steps and held to 0-3: 64 gives 0, 256 gives 3, and 512 would give
    // 7 but is cut to 3.
    int code = f.memory_kb / 64 - 1;
    bl_memory = static_cast<uint8_t>(code < 0 ? 0 : code > 3 ? 3 : code);
    ch_features = 0;
    cl_switches = sw;
}

uint8_t bios_ega_state_byte() {
    return adapter().facts.bios_state_byte;
}

uint8_t port_in(uint16_t port) {
    AdapterState& a = adapter();
    switch (port) {
    case 0x3DA:
        // Counted before the adapter is looked at, so reads on an MDA count too. Elsewhere reads 1
        // to 7 give 0 and the eighth gives 0x09.
        ++a.retrace_reads;
        if (a.facts.adapter == "mda") return 0xFF; // nothing answers there
        // The retrace bit comes up once in a few reads, as a beam would.
        return (a.retrace_reads % 8 == 0) ? 0x09 : 0x00;
    case 0x3CE: return a.facts.adapter == "vga" ? a.gc_index : 0xFF;
    case 0x3CF: return a.facts.adapter == "vga" ? a.gc_regs[a.gc_index & 15] : 0xFF; // write-only on EGA
    default: return 0xFF;
    }
}

void port_out(uint16_t port, uint8_t value) {
    AdapterState& a = adapter();
    // Writes are stored for every adapter; only reading back depends on the type. The mask on the
    // index keeps it within the 16 registers.
    if (port == 0x3CE) a.gc_index = value;
    if (port == 0x3CF) a.gc_regs[a.gc_index & 15] = value;
}

unsigned retrace_port_reads() {
    return adapter().retrace_reads;
}
