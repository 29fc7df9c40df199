// The installer's CRC forms: the run's registered byte table and the CRC of bytes read from a handle.
#include "press/updcrc.h"

#include "runtime/alloc.h"

#include <algorithm>

namespace {

// The byte table has always been a block of the run's heap, made on the first call and kept; the run's
// memory counts it. The wider tables that the fold uses beside it are constants.
bool table_registered = false;

void register_table() {
    uint16_t* table = nullptr;
    EMemCalloc(&table, 256, 2, "updcrc");
    for (unsigned b = 0; b < 256; ++b) {
        const uint8_t one = static_cast<uint8_t>(b);
        table[b] = crc16_update(0, &one, 1);
    }
    table_registered = true;
}

} // namespace

void updcrc_forget() {
    table_registered = false;
}

void updcrc(uint16_t& crc, const void* data, uint16_t count) {
    if (!table_registered) register_table();
    crc = crc16_update(crc, data, count);
}

int calc_crc(uint16_t& crc, DosHandle handle, uint32_t length, uint16_t& buffer_size, void* buffer) {
    if (length == 0) return 255;
    uint8_t* own = nullptr;
    if (buffer_size == 0) {
        const uint16_t preferred = static_cast<uint16_t>(std::min<uint32_t>(length, 30720));
        EMemCallocLargest(&own, 512, preferred, &buffer_size, "calc_crc");
        buffer = own;
    }
    uint8_t* const bytes = static_cast<uint8_t*>(buffer);
    // An obtained buffer goes back on every way out, the failed reads included.
    auto done = [&](int result) {
        if (own) EMemFree(&own);
        return result;
    };
    const uint16_t size = buffer_size;
    for (uint32_t full = length / size; full > 0; --full) {
        uint16_t got = 0;
        if (dos_read(handle, bytes, size, got) != DosError::None || got < size) return done(1);
        updcrc(crc, bytes, size);
    }
    if (const uint16_t rest = static_cast<uint16_t>(length % size)) {
        uint16_t got = 0;
        if (dos_read(handle, bytes, rest, got) != DosError::None || got < rest) return done(2);
        updcrc(crc, bytes, rest);
    }
    return done(0);
}
