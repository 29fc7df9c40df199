// Which host file a DOS program name leads to, and making it runnable.
#include "platform/dos/host_program.h"

#include "platform/dos/dos_state.h"
#include "platform/drives/drive.h"
#include "platform/dos/drive_table.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_host_program(const std::string& host) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char magic[4] = {};
    ssize_t got = read(fd, magic, sizeof magic);
    close(fd);
    if (got >= 2 && magic[0] == '#' && magic[1] == '!') return true;
    return got == 4 && magic[0] == 0x7f && std::memcmp(magic + 1, "ELF", 3) == 0;
}

bool make_runnable(const std::string& host) {
    if (access(host.c_str(), X_OK) == 0) return true;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return false;
    mode_t read_bits = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    return chmod(host.c_str(), (st.st_mode & 07777) | (read_bits >> 2)) == 0 &&
           access(host.c_str(), X_OK) == 0;
}

std::string& notes() {
    static std::string text;
    return text;
}

} // namespace

void image_program_refused(const std::string& what, const std::string& image) {
    std::string note = what + ": programs on the disk image " + image +
                       " can run only in a DOS emulator, which is not set up for images yet.\n";
    if (notes().find(note) == std::string::npos) notes() += note;
}

const std::string& image_program_notes() {
    return notes();
}

DosError host_program_file(const char* path, std::string& host) {
    DosPath p;
    Drive* drive = nullptr;
    DosError e = drive_prepare(path, false, false, p, drive);
    if (e != DosError::None) return e;
    DriveEntry entry{};
    e = drive->find(p.path, entry);
    if (e != DosError::None) return dos_fail(e);
    if (entry.attr & (kAttrDirectory | kAttrVolume)) return dos_fail(DosError::AccessDenied);
    if (!drive->profile().image_file.empty()) {
        image_program_refused(p.text() + " was not started", drive->profile().image_file);
        return dos_fail(DosError::AccessDenied);
    }
    host = drive->host_path(p.path);
    if (host.empty()) return dos_fail(DosError::FileNotFound);
    if (!is_host_program(host)) return dos_fail(DosError::InvalidFormat);
    if (!make_runnable(host)) return dos_fail(DosError::AccessDenied);
    return DosError::None;
}

std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}
