// Current drive and directories (19h, 0Eh, 3Bh, 47h) and making and removing directories (39h, 3Ah).
#include "platform/dos/dos.h"
#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drive_table.h"
#include "platform/drives/drive.h"

#include <cstring>

namespace {

bool is_directory(Drive& drive, const DosPath& path) {
    return path.is_root() || drive.is_dir(path.path);
}

} // namespace

uint8_t dos_get_drive() {
    dos_enter();
    return dos_state().current_drive;
}

// The answer is LASTDRIVE: at least E:, and far enough for every drive there is.
uint8_t dos_select_drive(uint8_t drive) {
    dos_enter();
    DosState& s = dos_state();
    // The system drive holds only the interpreter: the installer never stands on it (the interpreter
    // goes there by its own drive change).
    if (drive_get(drive) && !drive_get(drive)->profile().system) s.current_drive = drive;
    uint8_t last = 5;
    for (uint8_t i = 0; i < 26; ++i)
        if (drive_get(i) && i + 1 > last) last = static_cast<uint8_t>(i + 1);
    return last;
}

DosError dos_chdir(const char* path) {
    auto [e, p, drive] = dos_path_call(path, false, false);
    if (e != DosError::None) return e;
    if (p.path.size() - 1 > kMaxCwd || !is_directory(*drive, p)) return dos_fail(DosError::PathNotFound);
    dos_state().cwd[p.drive] = p.path;
    return DosError::None;
}

DosError dos_getcwd(uint8_t drive, char out[64]) {
    dos_enter();
    out[0] = 0;
    DosState& s = dos_state();
    uint8_t index = drive == 0 ? s.current_drive : static_cast<uint8_t>(drive - 1);
    if (!drive_get(index)) return dos_fail(DosError::InvalidDrive);
    std::strncpy(out, s.cwd[index].c_str() + 1, 63);
    out[63] = 0;
    return DosError::None;
}

DosError dos_mkdir(const char* path) {
    auto [e, p, drive] = dos_path_call(path, false, true);
    if (e != DosError::None) return e;
    if (p.path.size() - 1 > kMaxCwd) return dos_fail(DosError::PathNotFound);
    if (dos_device_path(p, *drive)) return dos_fail(DosError::AccessDenied);
    return dos_answer(drive->make_dir(p.path));
}

DosError dos_rmdir(const char* path) {
    auto [e, p, drive] = dos_path_call(path, false, true);
    if (e != DosError::None) return e;
    if (dos_state().cwd[p.drive] == p.path) return dos_fail(DosError::RemoveCurrentDir);
    if (dos_device_path(p, *drive)) return dos_fail(DosError::PathNotFound);
    return dos_answer(drive->remove_dir(p.path));
}
