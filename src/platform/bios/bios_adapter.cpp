// The display adapter as the BIOS and the I/O ports answer for it, from the profile's video facts.
#include "platform/bios/bios_adapter.h"

#include "platform/bios/low_memory.h"
#include "platform/machine/machine.h"

namespace {

struct AdapterState {
    unsigned retrace_reads = 0;
    uint8_t gc_index = 0;
    uint8_t gc_regs[16] = {};
};

AdapterState& adapter() {
    static AdapterState state;
    return state;
}

const VideoProfile& facts() {
    return machine().video;
}

bool has_ega_bios() {
    return facts().adapter == "vga" || facts().adapter == "ega";
}

} // namespace

void adapter_reset() {
    adapter() = AdapterState{};
}

void bios_ega_info(uint8_t& bh_mono, uint8_t& bl_memory, uint8_t& ch_features, uint8_t& cl_switches) {
    if (!has_ega_bios()) return;
    const VideoProfile& f = facts();
    bh_mono = f.monitor == "mono" ? 1 : 0;
    int code = f.memory_kb / 64 - 1;
    bl_memory = static_cast<uint8_t>(code < 0 ? 0 : code > 3 ? 3 : code);
    ch_features = 0;
    cl_switches = f.ega_switches;
}

uint8_t bios_ega_state_byte() {
    return facts().bios_state_byte;
}

uint8_t port_in(uint16_t port) {
    AdapterState& a = adapter();
    bool vga = facts().adapter == "vga";
    switch (port) {
    case 0x3DA:
        ++a.retrace_reads;
        if (facts().adapter == "mda") return 0xFF; // nothing answers there
        // An adapter that shows snow lets the program see the retrace only once in a while, as the beam
        // goes; any other one may be written at any time.
        if (!facts().retrace_snow) return 0x09;
        return (a.retrace_reads % 8 == 0) ? 0x09 : 0x00;
    case 0x71: return cmos_data();
    case 0x3CE: return vga ? a.gc_index : 0xFF;
    case 0x3CF: return vga ? a.gc_regs[a.gc_index & 15] : 0xFF; // write-only on the EGA
    default: return 0xFF;
    }
}

void port_out(uint16_t port, uint8_t value) {
    AdapterState& a = adapter();
    if (port == 0x70) cmos_select(value);
    if (port == 0x3CE) a.gc_index = value;
    if (port == 0x3CF) a.gc_regs[a.gc_index & 15] = value;
}

unsigned retrace_port_reads() {
    return adapter().retrace_reads;
}
