// Loading the machine profile and putting it in force; the default PC.
#include "platform/machine/machine.h"

#include "platform/dos/dos_boot.h"
#include "platform/drives/fat_image.h"
#include "platform/machine/machine_load.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// The position is the bit number in the resident mask, so reordering changes what a mask means. At
// most 16 names fit its uint16_t.
const std::array<const char*, 12> kResidentNames = {"APPEND",     "ASSIGN",   "DISPLAY.SYS", "DOSKEY",
                                                    "DRIVER.SYS", "GRAFTABL", "KEYB",        "NLSFUNC",
                                                    "PRINT",      "SHARE",    "XMA2EMS",     "EGA.SYS"};

namespace {

// Built on first use, so the default C: drive takes the working directory of that moment.
MachineProfile& current() {
    static MachineProfile profile = machine_default();
    return profile;
}

std::string host_cwd() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return std::string();
    return buffer;
}

// The directory that relative paths in a profile start from: "/a.toml" gives "/", "a.toml" the
// working directory, and "cfg/a.toml" the working directory plus "/cfg".
std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return host_cwd();
    if (slash == 0) return "/";
    std::string dir = path.substr(0, slash);
    if (dir[0] != '/') dir = host_cwd() + "/" + dir;
    return dir;
}

std::string who(const MachineProfile& p) {
    return p.source.empty() ? std::string("machine profile") : "machine profile " + p.source;
}

// What only the whole profile can tell: every drive has a real directory, the start drive exists.
bool check_profile(MachineProfile& p, std::string& error) {
    for (int i = 0; i < 26; ++i) {
        DriveProfile& d = p.drives[i];
        if (!d.present) continue;
        std::string letter(1, static_cast<char>('A' + i));
        if (!d.image_file.empty()) {
            std::string resolved, problem;
            if (!machine_resolve_image(d.image_file, host_cwd(), resolved, problem) ||
                !image_drive_check(resolved, d.partition, problem)) {
                // machine_resolve_image already begins its messages with "image " and the path.
                // The prefix is added only to a message that lacks it, so the file is not named
                // twice.
                if (problem.rfind("image ", 0) != 0) problem = "image " + resolved + ": " + problem;
                error = who(p) + ": drive " + letter + ": " + problem;
                return false;
            }
            d.image_file = resolved;
            continue;
        }
        if (d.host_dir.empty()) {
            // A drive without a disk may lack a directory, as A: of the default PC does. One that
            // names a directory still has it checked below.
            if (d.no_disk) continue;
            error = who(p) + ": drive " + letter + ": has no host directory";
            return false;
        }
        std::string resolved, problem;
        if (!machine_resolve_host_dir(d.host_dir, host_cwd(), resolved, problem)) {
            error = who(p) + ": drive " + letter + ": " + problem;
            return false;
        }
        d.host_dir = resolved;
    }
    // The range tests must come first, because the letter is then used as an index into the 26
    // drives.
    if (p.start_drive < 'A' || p.start_drive > 'Z' || !p.drives[p.start_drive - 'A'].present ||
        p.drives[p.start_drive - 'A'].no_disk) {
        error = who(p) + ": start drive " + std::string(1, static_cast<char>(p.start_drive)) +
                ": is not a drive with a disk";
        return false;
    }
    // The profile gives one size in kilobytes and the other in bytes: with 640 KB, up to 655360
    // free bytes pass. The cast makes the product unsigned 32-bit.
    if (p.free_bytes > static_cast<uint32_t>(p.conventional_kb) * 1024) {
        error = who(p) + ": free conventional memory exceeds the conventional memory";
        return false;
    }
    return true;
}

// Without an explicit [cdrom], the CD-ROM extensions report the drives of kind cdrom.
void derive_cdrom(MachineProfile& p, const LoadNotes& notes) {
    if (notes.cdrom_set) return;
    p.cdrom.drives.clear();
    for (int i = 0; i < 26; ++i)
        if (p.drives[i].present && p.drives[i].kind == DriveKind::CdRom)
            p.cdrom.drives.push_back(static_cast<char>('A' + i));
    p.cdrom.present = !p.cdrom.drives.empty();
}

bool read_host_file(const char* path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("machine profile ") + path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// A drive map replaces the whole drive table of the profile instead of adding to it. That must
// happen before the CD-ROM drives are derived, or the list would describe the drives that were
// just replaced.
bool finish_load(MachineProfile& p, const LoadNotes& notes, const char* drive_map, std::string& error) {
    if (drive_map && *drive_map) {
        std::array<DriveProfile, 26> drives;
        if (!machine_parse_drive_map(drive_map, drives, error)) return false;
        p.drives = drives;
    }
    derive_cdrom(p, notes);
    return machine_install(p, error);
}

} // namespace

// A: is a removable drive without a disk and C: is the host's working directory. The other drives
// stay as MachineProfile sets them up.
MachineProfile machine_default() {
    MachineProfile p;
    p.environment = {"COMSPEC=Z:\\COMMAND.COM", "PATH=C:\\DOS"};
    p.drives[0].present = true;
    p.drives[0].kind = DriveKind::Removable;
    p.drives[0].no_disk = true;
    p.drives[2].present = true;
    p.drives[2].kind = DriveKind::Fixed;
    p.drives[2].host_dir = host_cwd();
    p.cdrom.present = false;
    return p;
}

const MachineProfile& machine() {
    return current();
}

bool machine_has_resident(uint16_t program_bit) {
    return (current().resident & program_bit) != 0;
}

// Ignores case: "keyb" is entry 6 and gives 1 << 6 = 64. An unknown name gives 0, for which
// machine_has_resident is false.
uint16_t machine_resident_bit(const char* name) {
    for (size_t i = 0; i < kResidentNames.size(); ++i)
        if (strcasecmp(name, kResidentNames[i]) == 0) return static_cast<uint16_t>(1u << i);
    return 0;
}

bool machine_parse_drive_kind(const char* text, DriveKind& kind) {
    static const struct {
        const char* name;
        DriveKind kind;
    } kinds[] = {{"fixed", DriveKind::Fixed},
                 {"removable", DriveKind::Removable},
                 {"cdrom", DriveKind::CdRom},
                 {"remote", DriveKind::Remote}};
    for (const auto& k : kinds)
        if (strcasecmp(text, k.name) == 0) {
            kind = k.kind;
            return true;
        }
    return false;
}

// realpath follows symbolic links and fails when a component is missing, so resolved is an
// absolute path to a directory that existed at the time of the check. It is written only on
// success; problem is written only on failure.
bool machine_resolve_host_dir(const std::string& path, const std::string& base_dir, std::string& resolved,
                              std::string& problem) {
    if (path.empty()) {
        problem = "empty host directory";
        return false;
    }
    std::string full = path[0] == '/' ? path : base_dir + "/" + path;
    char real[PATH_MAX];
    if (!realpath(full.c_str(), real)) {
        problem = "host directory " + full + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
        problem = "host directory " + full + ": not a directory";
        return false;
    }
    resolved = real;
    return true;
}

// The counterpart of machine_resolve_host_dir for image files: the target must be a regular file,
// so directories and devices are refused. An empty path skips realpath and gets its own wording,
// because errno would say nothing about it.
bool machine_resolve_image(const std::string& path, const std::string& base_dir, std::string& resolved,
                           std::string& problem) {
    std::string full = path.empty() || path[0] == '/' ? path : base_dir + "/" + path;
    char real[PATH_MAX];
    struct stat st {};
    if (path.empty() || !realpath(full.c_str(), real)) {
        problem = "image " + full + ": " + (path.empty() ? "no file named" : std::strerror(errno));
        return false;
    }
    if (stat(real, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "image " + full + ": not a file";
        return false;
    }
    resolved = real;
    return true;
}

// Puts a profile in force or leaves the former one in force. Drives and memory are checked on a
// copy first, so most errors never touch the running machine.
bool machine_install(const MachineProfile& profile, std::string& error) {
    MachineProfile p = profile;
    if (!check_profile(p, error)) return false;
    // The start directory is looked up through the booted DOS, so the new profile has to be
    // current before that test. The old one is kept for the way back.
    MachineProfile previous = std::move(current());
    current() = std::move(p);
    dos_boot();
    if (!dos_start_directory_exists()) {
        // The message reads the start drive and directory from the rejected profile, so it is
        // built before that is replaced. The second boot then sets DOS up for the restored one.
        error = who(current()) + ": start directory " +
                std::string(1, static_cast<char>(current().start_drive)) + ":" + current().start_dir +
                " does not exist";
        current() = std::move(previous);
        dos_boot();
        return false;
    }
    return true;
}

namespace {

// The TOML reader sees a C string: whatever follows a NUL byte would go unread and unchecked.
bool free_of_nul(const std::string& text, const char* file, std::string& error) {
    const size_t at = text.find('\0');
    if (at == std::string::npos) return true;
    const size_t line =
        1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    error = "machine profile " + std::string(file) + ":" + std::to_string(line) +
            ": a NUL byte; a profile is text, and nothing after it could be checked";
    return false;
}

} // namespace

// Starts from a bare MachineProfile, not from the default PC, and passes no drive map, so
// PAKVERO_DRIVES has no effect here. The folder part of name is the base for relative paths, even
// though the text itself is not read from there.
bool machine_load_from_text(const char* toml, const char* name, std::string& error) {
    MachineProfile p;
    LoadNotes notes;
    std::string base = folder_of(name);
    if (!machine_parse_toml(toml, name, base.c_str(), p, notes, error)) return false;
    return finish_load(p, notes, nullptr, error);
}

bool machine_load_from_file(const char* path, std::string& error) {
    std::string text;
    if (!read_host_file(path, text, error) || !free_of_nul(text, path, error)) return false;
    return machine_load_from_text(text.c_str(), path, error);
}

// The file is laid over the default PC, and the drive map comes last and wins over the drives of
// both. With neither variable set, the default PC itself is checked and installed.
bool machine_load_from_environment(std::string& error) {
    const char* file = std::getenv("PAKVERO_MACHINE");
    const char* drive_map = std::getenv("PAKVERO_DRIVES");
    MachineProfile p = machine_default();
    LoadNotes notes;
    if (file && *file) {
        std::string text;
        if (!read_host_file(file, text, error) || !free_of_nul(text, file, error)) return false;
        std::string base = folder_of(file);
        if (!machine_parse_toml(text.c_str(), file, base.c_str(), p, notes, error)) return false;
    }
    return finish_load(p, notes, drive_map, error);
}

bool machine_start(std::string& error) {
    return machine_load_from_environment(error);
}

// Skips the checks of machine_install and has no way to report a failure. The reboot is needed so
// that DOS no longer runs on the state of the former profile.
void machine_reset() {
    current() = machine_default();
    dos_boot();
}
