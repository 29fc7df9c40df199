// Program files on the drives: batch, host program, real DOS program or the interpreter, told apart
// by name and first bytes.
#include "platform/shell/program_file.h"

#include "platform/dos/drive_table.h"
#include "platform/drives/drive.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies each read bit down to the execute bit of the same class: mode 0644 has read bits 0444,
// shifted to 0111, which gives 0755. A class that may not read the file gains nothing, so access
// is asked again after the change.
bool make_runnable(const std::string& host) {
    if (access(host.c_str(), X_OK) == 0) return true;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return false;
    mode_t read_bits = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    return chmod(host.c_str(), (st.st_mode & 07777) | (read_bits >> 2)) == 0 &&
           access(host.c_str(), X_OK) == 0;
}

// One text for the whole run, made on first use, which image_program_refused adds to and
// image_program_notes reads.
std::string& notes() {
    static std::string text;
    return text;
}

std::string extension_of(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

} // namespace

void image_program_refused(const std::string& what, const std::string& image) {
    std::string note = what + ": programs on the disk image " + image +
                       " run only as real DOS programs, in the emulator of the [emulator] section.\n";
    // A program tried repeatedly is noted once, since the full sentence is looked for before it is
    // added.
    if (notes().find(note) == std::string::npos) notes() += note;
}

const std::string& image_program_notes() {
    return notes();
}

// The tests run from name to content, and the first match decides. host is filled only on the way
// to a host program; for the other kinds it keeps what the caller had in it.
DosError program_file(const std::string& path, ProgramKind& kind, std::string& host) {
    DosPath p;
    Drive* drive = nullptr;
    DosError e = drive_prepare(path.c_str(), false, false, p, drive);
    if (e != DosError::None) return e;
    DriveEntry entry{};
    if ((e = drive->find(p.path, entry)) != DosError::None) return dos_fail(e);
    if (entry.attr & (kAttrDirectory | kAttrVolume)) return dos_fail(DosError::AccessDenied);
    std::string name = p.name(), ext = extension_of(name);
    // Decided by name before anything is opened, so a COMMAND.COM on any drive counts as the
    // interpreter.
    if (name == "COMMAND.COM") {
        kind = ProgramKind::Interpreter;
        return DosError::None;
    }
    if (ext == "BAT") {
        kind = ProgramKind::Batch;
        return DosError::None;
    }
    char magic[4] = {};
    uint16_t got = 0;
    DosHandle h = kNoHandle;
    if ((e = dos_open(p.text().c_str(), kOpenRead, h)) != DosError::None) return e;
    e = dos_read(h, magic, sizeof magic, got);
    dos_close(h);
    if (e != DosError::None) return e;
    // The count read is checked too: a file may be shorter than four bytes, and an empty one still
    // gets as far as the extension test.
    bool elf = got == 4 && magic[0] == 0x7f && std::memcmp(magic + 1, "ELF", 3) == 0;
    bool script = got >= 2 && magic[0] == '#' && magic[1] == '!';
    if (elf || script) {
        // Tested before host_path is asked, so that the refusal leaves its note and gives
        // AccessDenied.
        if (!drive->profile().image_file.empty()) {
            image_program_refused(p.text() + " was not started", drive->profile().image_file);
            return dos_fail(DosError::AccessDenied);
        }
        host = drive->host_path(p.path);
        if (host.empty()) return dos_fail(DosError::FileNotFound);
        if (!make_runnable(host)) return dos_fail(DosError::AccessDenied);
        kind = ProgramKind::Host;
        return DosError::None;
    }
    // Either order of the two letters is accepted. This comes after the host formats, so an ELF
    // file named GO.COM is started by the host, while any other .COM counts as a DOS program
    // without a header.
    bool mz = got >= 2 && ((magic[0] == 'M' && magic[1] == 'Z') || (magic[0] == 'Z' && magic[1] == 'M'));
    if (mz || ext == "COM") {
        kind = ProgramKind::Dos;
        return DosError::None;
    }
    return dos_fail(DosError::InvalidFormat);
}
