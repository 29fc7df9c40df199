/*
 * Answers questions about CD-ROM drives through interrupt 2Fh. Each query first checks that the
 * extensions are loaded, then answers from their count, first drive and version, or tests one
 * drive by a method chosen by version.
 */
#include "files/cdrom_query.h"

#include "platform/bios/interrupts.h"

#include <cstdint>

namespace {

constexpr int kListEntries = 26, kEntryBytes = 5;

Registers multiplex(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, void* buffer = nullptr) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.buffer = buffer;
    pc_interrupt(0x2F, r);
    return r;
}

// Gives a zero-based index: 'd' (100) becomes 68 and then 3, while 3 stays 3.
int drive_index(int drive) {
    if (drive >= 'a' && drive <= 'z') drive -= 32;
    return drive < 65 ? drive : drive - 65;
}

} // namespace

int cdrom_query(CdRomQuestion question, int drive) {
    Registers check = multiplex(0x1500);
    if (check.bx == 0 || check.ax == 0xFFFF) return 0;
    uint16_t count = check.bx, first = check.cx;
    uint16_t version = multiplex(0x150C).bx;
    switch (question) {
    case kCdPresent: return 1;
    case kCdDriveCount: return count;
    case kCdFirstDrive: return 'A' + first;
    case kCdVersion: return version ? version : 0x0100;
    case kCdIsCdRom: break;
    }
    int index = drive_index(drive);
    // A nonzero version means the direct drive check can be used; it counts only with the ADADh
    // signature in BX and a nonzero AX.
    if (version) {
        Registers r = multiplex(0x150B, 0, static_cast<uint16_t>(index));
        return r.bx == 0xADAD && r.ax != 0;
    }
    // Older extensions only list their drives by subunit, counted from the first drive letter.
    uint8_t list[kListEntries * kEntryBytes] = {};
    // With first = 3, an entry whose first byte is 1 stands for index 4, drive E.
    multiplex(0x1501, 0, 0, list);
    for (int i = 0; i < count && i < kListEntries; ++i)
        if (first + list[i * kEntryBytes] == index) return 1;
    return 0;
}
