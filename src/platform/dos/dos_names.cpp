// Deleting, renaming (and replacing), the attribute byte and the full name of a path (41h, 56h, 4300h/4301h,
// 60h).
#include "platform/dos/dos.h"
#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drive_table.h"
#include "platform/drives/drive.h"

#include <cstdio>

// Path calls run in a fixed order: dos_path_call delivers a pending break, canonicalises the path
// and readies the drive, device names are then refused, and only after that does the drive act.
// Delete and rename also take an armed fault just before the drive is touched, so a faulted call
// changes nothing on disk. Errors pass through dos_fail or dos_answer, which record them as the
// last error.
DosError dos_delete(const char* path) {
    auto [e, p, drive] = dos_path_call(path, false, true);
    if (e != DosError::None) return e;
    if (dos_device_path(p, *drive)) return dos_fail(DosError::AccessDenied);
    if (DosError fault = dos_fault_next(); fault != DosError::None) return dos_fail(fault);
    return dos_answer(drive->remove(p.path));
}

namespace {

DosError move_entry(const char* from, const char* to, bool replace) {
    auto [e, a, drive] = dos_path_call(from, false, true);
    if (e != DosError::None) return e;
    DosPath b;
    Drive* target = nullptr;
    // Prepared without dos_path_call, so that one rename delivers a pending break once, not twice.
    e = drive_prepare(to, false, true, b, target);
    if (e != DosError::None) return e;
    // Past this check both paths share one drive, which is why `drive` alone serves for b as well.
    if (a.drive != b.drive) return dos_fail(DosError::NotSameDevice);
    if (dos_device_path(a, *drive) || dos_device_path(b, *drive)) return dos_fail(DosError::AccessDenied);
    if (DosError fault = dos_fault_next(); fault != DosError::None) return dos_fail(fault);
    return dos_answer(replace ? drive->replace(a.path, b.path) : drive->rename(a.path, b.path));
}

} // namespace

DosError dos_rename(const char* from, const char* to) {
    return move_entry(from, to, false);
}

DosError dos_replace(const char* from, const char* to) {
    return move_entry(from, to, true);
}

DosError dos_get_attr(const char* path, uint8_t& attr) {
    auto [e, p, drive] = dos_path_call(path, false, false);
    if (e != DosError::None) return e;
    if (dos_device_path(p, *drive)) return dos_fail(DosError::AccessDenied);
    return dos_answer(drive->get_attr(p.path, attr));
}

DosError dos_set_attr(const char* path, uint8_t attr) {
    auto [e, p, drive] = dos_path_call(path, false, true);
    if (e != DosError::None) return e;
    if (dos_device_path(p, *drive)) return dos_fail(DosError::AccessDenied);
    return dos_answer(drive->set_attr(p.path, attr));
}

DosError dos_truename(const char* path, char out[128]) {
    dos_enter();
    // A failed call leaves the caller an empty string.
    out[0] = 0;
    DosState& s = dos_state();
    DosPath p;
    DosError e = dos_make_name(path ? path : "", s.current_drive, s.cwd, false, p);
    if (e != DosError::None) return dos_fail(e);
    // The drive must exist but is not asked to be ready, so an empty drive raises no critical
    // error here.
    if (!drive_get(p.drive)) return dos_fail(DosError::InvalidDrive);
    // dos_make_name limits drive and path to 127 characters, so the text and its NUL just fit.
    std::snprintf(out, 128, "%s", p.text().c_str());
    return DosError::None;
}
