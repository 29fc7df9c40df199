// Directory-entry codec of FAT volumes (little-endian fields at fixed offsets).
#include "platform/drives/fat_entry.h"

#include "platform/dos/dos_name.h"

#include <cctype>
#include <cstring>

namespace {

// Translates a raw directory slot to and from a FatEntry, and a padded 11-byte name to and from
// its dotted form. Callers classify a slot with fat_slot_kind before they decode it, because the
// decoder checks nothing. Encoding goes over the slot's present bytes, so the fields outside the
// record survive a decode, change and encode.
uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    put16(p, static_cast<uint16_t>(v));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}

} // namespace

// The order matters: a long-name part's attribute 0Fh contains the volume bit 08h, so it would
// pass for a label if Volume were tested first.
FatSlot fat_slot_kind(const uint8_t* slot) {
    if (slot[0] == 0) return FatSlot::End;
    if (slot[0] == kFatDeleted) return FatSlot::Free;
    if ((slot[11] & 0x3F) == kFatLongName) return FatSlot::LongName;
    if (slot[11] & 0x08) return FatSlot::Volume;
    if (slot[0] == '.') return FatSlot::Dot;
    return FatSlot::Entry;
}

FatEntry fat_entry_decode(const uint8_t* slot) {
    FatEntry e;
    std::memcpy(e.name, slot, 11);
    e.attr = slot[11];
    e.time = get16(slot + 22);
    e.date = get16(slot + 24);
    e.cluster = get16(slot + 26);
    e.size = get32(slot + 28);
    return e;
}

void fat_entry_encode(const FatEntry& e, uint8_t* slot) {
    std::memcpy(slot, e.name, 11);
    slot[11] = e.attr;
    put16(slot + 22, e.time);
    put16(slot + 24, e.date);
    // Only the low word is stored; bytes 20 and 21 keep what they held.
    put16(slot + 26, static_cast<uint16_t>(e.cluster));
    put32(slot + 28, e.size);
}

// "README.TXT" becomes "README  TXT"; "README." packs like "README". On false, out holds only
// spaces.
bool fat_name_pack(const std::string& dos, uint8_t out[11]) {
    std::memset(out, ' ', 11);
    size_t dot = dos.find('.');
    std::string base = dos.substr(0, dot), ext = dot == std::string::npos ? "" : dos.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return false;
    for (char c : base + ext)
        if (!dos_name_char(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c)))
            return false;
    std::memcpy(out, base.data(), base.size());
    std::memcpy(out + 8, ext.data(), ext.size());
    // A first byte of E5h would read as a deleted entry: DOS stores it as 05h.
    if (out[0] == kFatDeleted) out[0] = 0x05;
    return true;
}

// Trims each part's trailing spaces, and changes dos only on success.
bool fat_name_unpack(const uint8_t name[11], std::string& dos) {
    auto part = [&](int from, int length, std::string& out) {
        int end = from + length;
        while (end > from && name[end - 1] == ' ') --end;
        for (int i = from; i < end; ++i) {
            unsigned char c = name[i];
            if (i == 0 && c == 0x05) c = kFatDeleted;
            c = static_cast<unsigned char>(std::toupper(c));
            if (!dos_name_char(c)) return false;
            out.push_back(static_cast<char>(c));
        }
        return true;
    };
    std::string base, ext;
    if (!part(0, 8, base) || !part(8, 3, ext) || base.empty()) return false;
    dos = ext.empty() ? base : base + "." + ext;
    return true;
}

uint8_t fat_long_name_checksum(const uint8_t name[11]) {
    uint8_t sum = 0;
    // Rotates the sum right by one bit, then adds the next byte: "AB" gives 41h, then A0h + 42h =
    // E2h.
    for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + name[i]);
    return sum;
}
