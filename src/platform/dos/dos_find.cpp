// Find first / find next (4Eh, 4Fh) with DOS wildcards and attribute filtering.
#include "platform/dos/dos.h"
#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/search_table.h"
#include "platform/drives/drive.h"
#include "platform/drives/host_attr.h"

#include <cstring>
#include <ctime>

namespace {

constexpr uint8_t kAttrDevice = 0x40;

// Read-only and archive entries are always found; hidden, system and directory ones only when asked.
bool attributes_match(uint8_t entry, uint8_t wanted) {
    return (entry & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~wanted) == 0;
}

void fill(DosFindRecord& record, const DriveEntry& e) {
    record.attr = e.attr;
    record.time = e.time;
    record.date = e.date;
    record.size = e.size;
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, e.name, strnlen(e.name, sizeof record.name - 1));
}

void put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}

// Keeps the matches after the first for find-next; the record remembers where.
void keep_search(DosFindRecord& record, uint8_t drive, std::vector<DriveEntry> matches) {
    DosState& s = dos_state();
    std::memset(record.reserved, 0, sizeof record.reserved);
    record.reserved[0] = static_cast<uint8_t>(drive + 1);
    if (matches.size() < 2) return; // nothing left for find-next
    size_t slot = s.searches.size();
    for (size_t i = 0; i < s.searches.size(); ++i)
        if (!s.searches[i]) {
            slot = i;
            break;
        }
    if (slot == s.searches.size() && slot >= kMaxSearches) { // give way: the oldest search
        slot = 0;
        for (size_t i = 1; i < s.searches.size(); ++i)
            if (s.searches[i]->serial < s.searches[slot]->serial) slot = i;
    }
    if (slot == s.searches.size()) s.searches.emplace_back();
    auto search = std::make_unique<Search>();
    search->serial = ++s.search_serial;
    search->matches = std::move(matches);
    search->next = 1;
    put32(record.reserved + 1, static_cast<uint32_t>(slot));
    put32(record.reserved + 5, search->serial);
    s.searches[slot] = std::move(search);
}

} // namespace

DosError dos_find_first(const char* pattern, uint8_t attrs, DosFindRecord& record) {
    auto [e, p, drive] = dos_path_call(pattern, true, false);
    std::memset(record.reserved, 0, sizeof record.reserved);
    if (e != DosError::None) return e;
    // No drive here has a volume label.
    if (attrs == kAttrVolume || p.is_root()) return dos_fail(DosError::NoMoreFiles);
    std::string name = p.name();
    std::vector<DriveEntry> matches;
    if (!dos_has_wildcards(name) && dos_device_path(p, *drive)) {
        DriveEntry device{};
        std::strncpy(device.name, name.substr(0, name.find('.')).c_str(), sizeof device.name - 1);
        device.attr = kAttrDevice;
        host_dos_time(std::time(nullptr), device.date, device.time);
        matches.push_back(device);
    } else if (!dos_has_wildcards(name)) {
        DriveEntry entry{};
        e = drive->find(p.path, entry);
        if (e == DosError::PathNotFound) return dos_fail(e);
        if (e == DosError::None && attributes_match(entry.attr, attrs)) matches.push_back(entry);
    } else {
        std::vector<DriveEntry> entries;
        e = drive->list(p.parent(), entries);
        if (e != DosError::None) return dos_fail(DosError::PathNotFound);
        for (const DriveEntry& entry : entries)
            if (dos_name_matches(name, entry.name) && attributes_match(entry.attr, attrs))
                matches.push_back(entry);
    }
    if (matches.empty()) return dos_fail(DosError::NoMoreFiles);
    fill(record, matches.front());
    keep_search(record, p.drive, std::move(matches));
    return DosError::None;
}

DosError dos_find_next(DosFindRecord& record) {
    dos_enter();
    DosState& s = dos_state();
    uint32_t slot = get32(record.reserved + 1), serial = get32(record.reserved + 5);
    if (slot >= s.searches.size() || !s.searches[slot] || s.searches[slot]->serial != serial)
        return dos_fail(DosError::NoMoreFiles);
    Search& search = *s.searches[slot];
    fill(record, search.matches[search.next++]);
    if (search.next == search.matches.size()) {
        s.searches[slot].reset();
        put32(record.reserved + 5, 0); // serial 0 is never given out
    }
    return DosError::None;
}
