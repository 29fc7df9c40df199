// Free space (36h) in its register form and the IOCTL drive questions (4408h, 4409h).
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/drives/drive.h"
#include "platform/dos/drive_table.h"

namespace {

constexpr uint16_t kBytesPerSector = 512;

uint8_t drive_index(uint8_t drive) {
    return drive == 0 ? dos_state().current_drive : static_cast<uint8_t>(drive - 1);
}

} // namespace

// The cluster size grows as DOS's does with the disk; beyond what 64-sector clusters and 16-bit
// cluster counts can say (2 GB) the figures stop at 65,535, as DOS's do.
DosFreeSpace dos_get_free_space(uint8_t drive) {
    dos_enter();
    uint8_t index = drive_index(drive);
    Drive* d = drive_get(index);
    DosFreeSpace invalid{0xFFFF, 0, 0, 0};
    if (!d) {
        dos_fail(DosError::InvalidDrive);
        return invalid;
    }
    if (drive_ready(index, false, kCritAreaDirectory) != DosError::None) return invalid;
    const DriveProfile& p = d->profile();
    if (p.force_space) return DosFreeSpace{p.space_ax, p.space_bx, p.space_cx, p.space_dx};
    if (DriveGeometry g; d->geometry(g)) {
        const auto clip = [](uint32_t n) { return static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n); };
        return DosFreeSpace{g.sectors_per_cluster, clip(g.free_clusters), g.bytes_per_sector,
                            clip(g.total_clusters)};
    }
    uint64_t total = 0, free = 0;
    d->space(total, free);
    if (free > total) free = total;
    // A free limit without a capacity stands on the host's disk, whose size would give large clusters:
    // the limit is what the drive is about, so the cluster is the smallest that can count it, and the
    // total stops at what such clusters can say.
    const bool count_free = p.free >= 0 && p.capacity < 0;
    const uint64_t sized = count_free ? free : total;
    uint64_t per_cluster = 1;
    while (per_cluster < 64 && sized / (per_cluster * kBytesPerSector) > 0xFFFF) per_cluster *= 2;
    uint64_t cluster = per_cluster * kBytesPerSector;
    uint64_t total_clusters = total / cluster, free_clusters = free / cluster;
    if (total_clusters > 0xFFFF) total_clusters = 0xFFFF;
    if (free_clusters > total_clusters) free_clusters = total_clusters;
    return DosFreeSpace{static_cast<uint16_t>(per_cluster), static_cast<uint16_t>(free_clusters),
                        kBytesPerSector, static_cast<uint16_t>(total_clusters)};
}

// CD-ROM drives come through the network redirector: they answer as remote and refuse 4408h.
DosError dos_ioctl_removable(uint8_t drive, bool& fixed) {
    dos_enter();
    Drive* d = drive_get(drive_index(drive));
    if (!d) return dos_fail(DosError::InvalidDrive);
    switch (d->profile().kind) {
    case DriveKind::Fixed: fixed = true; return DosError::None;
    case DriveKind::Removable: fixed = false; return DosError::None;
    default: return dos_fail(DosError::InvalidFunction);
    }
}

DosError dos_ioctl_remote(uint8_t drive, uint16_t& device_attr) {
    dos_enter();
    Drive* d = drive_get(drive_index(drive));
    if (!d) return dos_fail(DosError::InvalidDrive);
    DriveKind kind = d->profile().kind;
    device_attr = (kind == DriveKind::Remote || kind == DriveKind::CdRom) ? 0x1000 : 0x0000;
    return DosError::None;
}
