// The drive letters and their current directories, the program's own file on them, and the checks
// every call on a path makes first.
#include "platform/dos/drive_table.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_boot.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/handle_table.h"
#include "platform/dos/search_table.h"
#include "platform/drives/fat_image.h"
#include "platform/drives/host_attr.h"
#include "platform/drives/local_drive.h"
#include "platform/machine/machine.h"
#include "platform/shell/system_drive.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string& program_image() {
    static std::string file;
    return file;
}

// A DOS name for a host file name that is no 8.3 name: the valid characters, cut as DOS cuts them,
// ".EXE" when nothing of an extension is left.
std::string alias_for(const std::string& host) {
    size_t dot = host.rfind('.');
    std::string base = host.substr(0, dot), ext = dot == std::string::npos ? "" : host.substr(dot + 1);
    auto clean = [](const std::string& s, size_t max) {
        std::string out;
        for (char c : s) {
            unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
            if (dos_name_char(u) && out.size() < max) out.push_back(static_cast<char>(u));
        }
        return out;
    };
    base = clean(base, 8);
    ext = clean(ext, 3);
    if (base.empty()) base = "PROGRAM";
    return base + "." + (ext.empty() ? std::string("EXE") : ext);
}

// The DOS path of a host file on a drive, when every component is visible there.
bool dos_path_on_drive(const std::string& root, const std::string& file, std::string& dos) {
    if (file.size() <= root.size() || file.compare(0, root.size(), root) != 0) return false;
    if (root != "/" && file[root.size()] != '/') return false;
    std::string rest = file.substr(root == "/" ? 1 : root.size() + 1);
    dos.clear();
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        std::string name;
        if (!dos_name_from_host(rest.substr(start, end - start), name)) return false;
        dos += "\\" + name;
        start = end + 1;
    }
    return true;
}

// The program opens itself through DOS. When no drive shows its file, the folder holding it becomes a
// read-only remote drive on the last free letter, with the file under an 8.3 alias when it needs one.
void find_program(DosState& s) {
    s.program_path.clear();
    char exe[PATH_MAX];
    const std::string& image = program_image();
    if (!realpath(image.empty() ? "/proc/self/exe" : image.c_str(), exe)) return;
    std::string file = exe;
    for (int i = 0; i < 26; ++i) {
        Drive* d = s.drives[i].get();
        std::string dos;
        if (d && !d->profile().no_disk && d->profile().image_file.empty() && !d->profile().system &&
            dos_path_on_drive(d->profile().host_dir, file, dos)) {
            s.program_path = std::string(1, static_cast<char>('A' + i)) + ":" + dos;
            return;
        }
    }
    int letter = 25;
    while (letter >= 0 && s.drives[letter]) --letter;
    if (letter < 0) return;
    size_t slash = file.rfind('/');
    DriveProfile p;
    p.present = true;
    p.kind = DriveKind::Remote;
    p.read_only = true;
    p.host_dir = slash == 0 ? "/" : file.substr(0, slash);
    std::string host = file.substr(slash + 1), name;
    if (!dos_name_from_host(host, name)) {
        name = alias_for(host);
        p.alias_dos = name;
        p.alias_host = host;
    }
    auto drive = std::make_unique<LocalDrive>(p);
    if (!drive->usable()) return;
    s.drives[letter] = std::move(drive);
    s.program_path = std::string(1, static_cast<char>('A' + letter)) + ":\\" + name;
}

// One host directory is the other or lies inside it.
bool overlaps(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    auto inside = [](const std::string& dir, const std::string& in) {
        return in.compare(0, dir.size(), dir) == 0 &&
               (in.size() == dir.size() || dir.back() == '/' || in[dir.size()] == '/');
    };
    return inside(a, b) || inside(b, a);
}

} // namespace

void dos_set_program_image(const char* host_file) {
    program_image() = host_file ? host_file : "";
}

void drive_table_boot(DosState& s) {
    const MachineProfile& m = machine();
    host_attr_reset();
    LocalDrive* made[26] = {};
    for (int i = 0; i < 26; ++i) {
        s.drives[i].reset();
        if (!m.drives[i].present) continue;
        if (!m.drives[i].image_file.empty()) {
            s.drives[i] = std::make_unique<ImageDrive>(m.drives[i]);
            continue;
        }
        auto drive = std::make_unique<LocalDrive>(m.drives[i]);
        drive->set_index(static_cast<uint8_t>(i));
        drive->set_write_behind(m.write_behind);
        made[i] = drive.get();
        for (int j = 0; j < i; ++j)
            if (made[j] && overlaps(m.drives[i].host_dir, m.drives[j].host_dir)) {
                made[i]->share_host(*made[j]);
                made[j]->share_host(*made[i]);
            }
        s.drives[i] = std::move(drive);
    }
    for (auto& dir : s.cwd) dir = "\\";
    s.current_drive = static_cast<uint8_t>(m.start_drive - 'A');
    DosPath start;
    if (dos_make_name(m.start_dir, s.current_drive, s.cwd, false, start) == DosError::None)
        s.cwd[s.current_drive] = start.path;
    s.verify = m.verify;
    s.environment.clear();
    for (const std::string& entry : m.environment)
        s.environment.push_back(std::make_unique<std::string>(entry));
    if (system_drive_wanted()) s.drives[kSystemDriveLetter - 'A'] = make_system_drive();
    find_program(s);
}

bool dos_start_directory_exists() {
    DosState& s = dos_state();
    Drive* d = drive_get(s.current_drive);
    if (!d) return false;
    const std::string& dir = s.cwd[s.current_drive];
    return dir == "\\" || d->is_dir(dir);
}

void drive_reread_image(uint8_t index) {
    DosState& s = dos_state();
    if (index >= 26 || !s.drives[index] || s.drives[index]->profile().image_file.empty()) return;
    DriveProfile profile = s.drives[index]->profile();
    profile.no_disk = machine().drives[index].no_disk; // an image unusable before may be sound again
    s.drives[index].reset(); // its lock goes with it, before the image is opened again
    s.drives[index] = std::make_unique<ImageDrive>(profile);
}

Drive* drive_get(uint8_t index) {
    return index < 26 ? dos_state().drives[index].get() : nullptr;
}

// A handler that answers "retry" for ever on a drive that never recovers must not hang the run.
constexpr int kMaxRetries = 1000;

DosError drive_ready(uint8_t index, bool write, uint8_t area) {
    for (int retries = 0;; ++retries) {
        Drive* d = drive_get(index);
        if (!d) return dos_fail(DosError::InvalidDrive);
        uint8_t bits = static_cast<uint8_t>(area | (write ? kCritWrite : 0));
        if (d->profile().no_disk) {
            if (dos_critical(index, kCritNotReady, bits) && retries < kMaxRetries) continue;
            return dos_fail(DosError::FailedCritical);
        }
        if (write && d->profile().write_protected) {
            if (dos_critical(index, kCritWriteProtect, bits) && retries < kMaxRetries) continue;
            return dos_fail(DosError::FailedCritical);
        }
        return DosError::None;
    }
}

DosError drive_prepare(const char* path, bool wildcards, bool write, DosPath& out, Drive*& drive) {
    DosState& s = dos_state();
    DosError e = dos_make_name(path ? path : "", s.current_drive, s.cwd, wildcards, out);
    if (e != DosError::None) return dos_fail(e);
    drive = drive_get(out.drive);
    if (!drive) return dos_fail(DosError::PathNotFound);
    return dos_answer(drive_ready(out.drive, write, kCritAreaDirectory));
}

PathCall dos_path_call(const char* path, bool wildcards, bool write) {
    dos_enter();
    PathCall call;
    call.error = drive_prepare(path, wildcards, write, call.path, call.drive);
    return call;
}

void drive_set_no_disk(uint8_t index, bool no_disk) {
    if (Drive* d = drive_get(index)) d->profile().no_disk = no_disk;
}

void drive_set_write_protected(uint8_t index, bool on) {
    if (Drive* d = drive_get(index)) d->profile().write_protected = on;
}
