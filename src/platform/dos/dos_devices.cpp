// Device names met in paths (CON, NUL, AUX, PRN, COMn, LPTn, CLOCK$): what opening one does.
#include "platform/dos/dos_devices.h"

#include "platform/dos/dos_name.h"
#include "platform/drives/drive.h"

bool dos_device_path(const DosPath& path, Drive& drive) {
    if (path.is_root() || !dos_is_device_name(path.name())) return false;
    DosPath parent{path.drive, path.parent()};
    if (parent.is_root()) return true;
    DriveEntry entry{};
    return drive.find(parent.path, entry) == DosError::None && (entry.attr & kAttrDirectory);
}

bool dos_is_nul(const DosPath& path) {
    std::string name = path.name();
    return name == "NUL" || name.rfind("NUL.", 0) == 0;
}
