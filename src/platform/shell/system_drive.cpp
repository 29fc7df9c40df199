// The system drive and its one file, held in memory.
#include "platform/shell/system_drive.h"

#include "platform/drives/drive.h"
#include "platform/machine/machine.h"

#include <cctype>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A real DOS program too: it writes its name and ends, should anything other than this PC run it.
const unsigned char kCommandCom[] = {0xB4, 0x09, 0xBA, 0x09, 0x01, 0xCD, 0x21, 0xCD, 0x20, 'P',
                                     'A',  'K',  'V',  'E',  'R',  'O',  ' ',  'c',  'o',  'm',
                                     'm',  'a',  'n',  'd',  ' ',  'i',  'n',  't',  'e',  'r',
                                     'p',  'r',  'e',  't',  'e',  'r',  '\r', '\n', '$'};
constexpr const char* kName = "COMMAND.COM";
// Packed as DOS directory entries hold them: years since 1980 from bit 9, the month from bit 5 and
// the day below; hours from bit 11 and minutes from bit 5, with the seconds left at zero.
constexpr uint16_t kDate = (14 << 9) | (5 << 5) | 31, kTime = (6 << 11) | (22 << 5); // 1994-05-31 6:22

// Lookups by find, open and get_attr all rest on the one entry that file_entry builds, so name,
// size and attributes agree. Calls that would change the drive are refused with AccessDenied and
// touch nothing.
class SystemDrive : public Drive {
  public:
    explicit SystemDrive(const DriveProfile& profile) : Drive(profile) {}

    DosError find(const std::string& path, DriveEntry& entry) override {
        // The path is relative to the drive, starts with a backslash and must match in upper case.
        if (path == std::string("\\") + kName) {
            entry = file_entry();
            return DosError::None;
        }
        // The search starts behind the leading backslash: \X.TXT is a missing file in the root,
        // while \A\X.TXT names a directory that does not exist, which DOS reports differently.
        return path.find('\\', 1) == std::string::npos ? DosError::FileNotFound : DosError::PathNotFound;
    }
    DosError list(const std::string& dir, std::vector<DriveEntry>& entries) override {
        if (dir != "\\") return DosError::PathNotFound;
        entries = {file_entry()};
        return DosError::None;
    }
    DosError open(const std::string& path, uint8_t mode, int& fd) override {
        DriveEntry entry{};
        DosError e = find(path, entry);
        if (e != DosError::None) return e;
        // The name is checked first, so opening a missing file for writing reports the missing
        // file rather than the refused access.
        if (mode != kOpenRead) return DosError::AccessDenied;
        // Every open gets a memory file of its own, with its own position. On success the
        // descriptor passes to the caller, which has to close it; on failure none is left open.
        fd = memfd_create(kName, MFD_CLOEXEC);
        if (fd < 0) return DosError::TooManyOpenFiles;
        // Writing leaves the position at the end, so without the seek back the first read would
        // find no data.
        if (::write(fd, kCommandCom, sizeof kCommandCom) != static_cast<ssize_t>(sizeof kCommandCom) ||
            lseek(fd, 0, SEEK_SET) != 0) {
            close(fd);
            fd = -1;
            return DosError::AccessDenied;
        }
        return DosError::None;
    }
    DosError create(const std::string&, uint8_t, bool, int&) override { return DosError::AccessDenied; }
    DosError remove(const std::string&) override { return DosError::AccessDenied; }
    DosError rename(const std::string&, const std::string&) override { return DosError::AccessDenied; }
    DosError replace(const std::string&, const std::string&) override { return DosError::AccessDenied; }
    DosError make_dir(const std::string&) override { return DosError::AccessDenied; }
    DosError remove_dir(const std::string&) override { return DosError::AccessDenied; }
    DosError get_attr(const std::string& path, uint8_t& attr) override {
        DriveEntry entry{};
        DosError e = find(path, entry);
        if (e == DosError::None) attr = entry.attr;
        return e;
    }
    DosError set_attr(const std::string&, uint8_t) override { return DosError::AccessDenied; }
    void space(uint64_t& total, uint64_t& free) override {
        total = 65536; // one cluster's worth: the interpreter
        free = 0;
    }
    int64_t free_limit() override { return 0; }
    void charge(int64_t) override {}
    // The file exists only in memory, so there is no host path to give; program_file takes the
    // empty string as FileNotFound.
    std::string host_path(const std::string&) override { return ""; }

  private:
    static DriveEntry file_entry() {
        DriveEntry entry{};
        // The entry starts zeroed and the last byte of the name is left out of the copy, so the
        // name stays terminated.
        std::strncpy(entry.name, kName, sizeof entry.name - 1);
        entry.attr = kAttrReadOnly;
        entry.date = kDate;
        entry.time = kTime;
        entry.size = sizeof kCommandCom;
        return entry;
    }
};

} // namespace

// Reads the machine profile's environment, not the one SET changes later. The first COMSPEC entry
// decides, even if another follows; its value is compared without regard to case.
bool system_drive_wanted() {
    const MachineProfile& m = machine();
    // A drive the map puts on this letter takes precedence, whatever COMSPEC says.
    if (m.drives[kSystemDriveLetter - 'A'].present) return false;
    for (const std::string& entry : m.environment) {
        if (entry.compare(0, 8, "COMSPEC=") != 0) continue;
        std::string value = entry.substr(8);
        for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return value == std::string(1, kSystemDriveLetter) + ":\\COMMAND.COM";
    }
    return false;
}

std::unique_ptr<Drive> make_system_drive() {
    DriveProfile p;
    p.present = true;
    p.kind = DriveKind::Remote;
    p.read_only = true;
    // Session looks at this flag when the outermost interpreter ends, to put the current drive
    // back to the earlier one.
    p.system = true;
    return std::make_unique<SystemDrive>(p);
}
