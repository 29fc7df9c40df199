/*
 * Undoes an installation from its run record. The whole record is read and checked first, so a
 * malformed line, a dry run's record or a different drive map ends the matter before any file is
 * touched. The events are then undone from last to first, and a file is removed or replaced only
 * while its size and checksum still match the record. What has to stay is reported and counted in
 * Undo, and that count decides the exit code.
 */
#include "driver/uninstall.h"

#include "driver/record_reader.h"
#include "platform/dos/dos.h"
#include "platform/machine/run_log.h"
#include "runtime/run_record.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

struct Undo {
    bool dry_run;
    // Any value above zero makes the exit code 1.
    int kept = 0; // what could not be undone
};

void say(const char* verb, const std::string& what, const std::string& why = "") {
    std::printf("%s %s%s%s\n", verb, what.c_str(), why.empty() ? "" : ": ", why.c_str());
}

// The record names each place twice, DOS and host; a drive that now stands for another folder would
// make the uninstall remove files the record never wrote.
bool same_drive_map(const std::vector<Fields>& events, std::string& why) {
    // Each recorded pair of DOS and host path is held against the present drive map; an event
    // lacking either one, or with a DOS path too short to hold a root, has nothing to compare.
    for (const Fields& e : events) {
        for (const char* key : {"dos", "backup"}) {
            const auto dos = e.find(key);
            const auto host = e.find(std::string(key) == "dos" ? "host" : "backup_host");
            if (dos == e.end() || host == e.end() || dos->second.empty()) continue;
            std::string path;
            if (!record_dos_text(dos->second, path) || path.size() < 3) continue;
            const std::string root = dos_host_path(path.substr(0, 3).c_str());
            // The prefix must end at a folder boundary: with the root "/dos/c", "/dos/c/APP" is
            // within it, but "/dos/cd/APP" is not.
            const bool within = !root.empty() && host->second.compare(0, root.size(), root) == 0 &&
                                (root.back() == '/' || host->second.size() == root.size() ||
                                 host->second[root.size()] == '/');
            if (!within) {
                why = path + " was " + host->second + ", but " + path.substr(0, 2) + " is now " +
                      (root.empty() ? std::string("no drive") : root);
                return false;
            }
        }
    }
    return true;
}

// Without a recorded size or checksum the answer is false, so a file that cannot be verified is
// kept. Both values are compared as text, in the form the record writes them.
bool unchanged(const std::string& path, const Fields& e, const char* size_key, const char* crc_key) {
    uint32_t size = 0;
    uint16_t crc = 0;
    const auto want_size = e.find(size_key), want_crc = e.find(crc_key);
    if (want_size == e.end() || want_crc == e.end() || want_crc->second.empty()) return false;
    return dos_file_sum(path.c_str(), size, crc) && std::to_string(size) == want_size->second &&
           crc_text(crc) == want_crc->second;
}

bool exists(const std::string& path) {
    uint8_t attr = 0;
    return dos_get_attr(path.c_str(), attr) == DosError::None;
}

void undo_file(Undo& u, const std::string& path, const Fields& e) {
    // Deleting the file would also take the content that was there before the installation.
    if (e.count("appended") && e.at("appended") == "true") {
        say("kept", path, "the installation added to a file that was there");
        ++u.kept;
        return;
    }
    if (!exists(path)) return; // already gone
    if (!unchanged(path, e, "size", "crc")) {
        say("kept", path, "changed since it was installed");
        ++u.kept;
        return;
    }
    // Comes after the checks, so a dry run reports the same kept files as a real one up to the
    // deletion itself.
    if (u.dry_run) return say("would remove", path);
    if (dos_delete(path.c_str()) != DosError::None) {
        say("kept", path, "it cannot be removed");
        ++u.kept;
        return;
    }
    say("removed", path);
}

void undo_directory(Undo& u, const std::string& path) {
    if (!exists(path)) return;
    // A dry run has removed no files, so whether the directory would be empty cannot be tested
    // here.
    if (u.dry_run) return say("would remove", path + "\\", "once it is empty");
    // Relies on the removal failing while anything is left inside, so files added since the
    // installation keep their directory.
    if (dos_rmdir(path.c_str()) != DosError::None) {
        say("kept", path + "\\", "not empty");
        ++u.kept;
        return;
    }
    say("removed", path + "\\");
}

// Unlike an installed file, a start-up file that is gone counts as not undone, because the old
// text was not put back.
void undo_startup_file(Undo& u, const std::string& path, const Fields& e) {
    std::string backup;
    if (e.count("backup")) record_dos_text(e.at("backup"), backup);
    if (!unchanged(path, e, "size", "crc")) {
        say("left", path, exists(path) ? "changed since the installation wrote it" : "it is gone");
        ++u.kept;
        return;
    }
    if (backup.empty()) {
        // The installation made it: nothing was there before.
        if (u.dry_run) return say("would remove", path);
        if (dos_delete(path.c_str()) != DosError::None) {
            say("left", path, "it cannot be removed");
            ++u.kept;
            return;
        }
        return say("removed", path);
    }
    // The backup is checked against its own size and checksum, or a file edited or replaced since
    // could end up as the start-up file.
    if (!unchanged(backup, e, "backup_size", "backup_crc")) {
        say("left", path, backup + " is no longer the backup the installation made");
        ++u.kept;
        return;
    }
    if (u.dry_run) return say("would restore", path + " from " + backup);
    // One step: the start-up file is the new text or the old one at every moment.
    if (dos_replace(backup.c_str(), path.c_str()) != DosError::None) {
        say("left", path, "it cannot be replaced by " + backup);
        ++u.kept;
        return;
    }
    say("restored", path + " from " + backup);
}

} // namespace

// Returns 0 when everything was undone, 1 when the record was refused or something was kept, and 2
// when the record cannot be read.
int uninstall_from_record(const char* log_path, bool dry_run) {
    std::vector<std::string> lines;
    std::string error;
    if (!run_log_read(log_path, lines, error)) {
        std::fprintf(stderr, "--uninstall: %s\n", error.c_str());
        return 2;
    }
    std::vector<Fields> events;
    for (size_t i = 0; i < lines.size(); ++i) {
        Fields f;
        if (lines[i].empty()) continue;
        // Every event kept from here on has an "event" field, which the at("event") calls below
        // depend on. Blank lines are skipped but still counted in the line number shown.
        if (!read_record_line(lines[i], f) || !f.count("event")) {
            std::fprintf(stderr, "--uninstall: %s:%zu: not a line of a run record\n", log_path, i + 1);
            return 2;
        }
        events.push_back(f);
    }
    for (const Fields& e : events)
        if (e.at("event") == "start" && e.count("dry_run") && e.at("dry_run") == "true") {
            std::fprintf(stderr,
                         "--uninstall: the record %s is of a dry run, which installed nothing; nothing "
                         "was touched\n",
                         log_path);
            return 1;
        }
    if (!same_drive_map(events, error)) {
        std::fprintf(stderr,
                     "--uninstall: the record %s was written for another drive map (%s); nothing was "
                     "touched\n",
                     log_path, error.c_str());
        return 1;
    }
    Undo u{dry_run};
    // Last first: files before the directories that hold them, start-up files once the product is gone.
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        std::string path;
        // Events without a usable DOS path, such as the start of the run, have nothing to undo.
        if (!e->count("dos") || !record_dos_text(e->at("dos"), path) || path.empty()) continue;
        const std::string& event = e->at("event");
        if (event == "file") undo_file(u, path, *e);
        if (event == "directory") undo_directory(u, path);
        if (event == "startup_file") undo_startup_file(u, path, *e);
    }
    if (u.kept) std::printf("%d thing%s could not be undone.\n", u.kept, u.kept == 1 ? "" : "s");
    return u.kept ? 1 : 0;
}
