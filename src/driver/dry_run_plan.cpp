/*
 * Turns the record kept during a dry run into the plan the user sees. show_plan parses each kept
 * line into a field map and hands it to the function for its event, which adds text to a shared
 * Plan and usually writes a plan_* event too. The file, directory and start-up functions also mark
 * the drives they touch, and plan_space reads those marks once the events are done. File contents
 * are read back through DOS, so this has to run while the dry run's drives are still in place.
 */
#include "driver/dry_run_plan.h"

#include "driver/line_diff.h"
#include "driver/record_reader.h"
#include "platform/dos/dos.h"
#include "platform/dos/dry_run_drives.h"
#include "platform/front/cp437.h"
#include "platform/machine/run_log.h"
#include "runtime/run_record.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

// A missing key and an empty value look alike to the callers, so a test such as appended == "true"
// is simply false when the record lacks the field.
std::string field(const Fields& f, const char* key) {
    const auto it = f.find(key);
    return it == f.end() ? std::string() : it->second;
}

// A file's text as the run would leave it, read back through DOS; "" when it is not there.
std::string text_now(const std::string& path) {
    std::string text;
    DosHandle h = kNoHandle;
    if (dos_open(path.c_str(), kOpenRead, h) != DosError::None) return text;
    char buffer[4096];
    // A read error ends the loop just as the end of the file does, and the text read up to then is
    // returned.
    for (uint16_t done = 0; dos_read(h, buffer, sizeof buffer, done) == DosError::None && done;)
        text.append(buffer, done);
    dos_close(h);
    return text;
}

// Needed for diff lines, which are raw code page 437 bytes; names taken from the record are UTF-8
// already. The four-byte buffer has no terminator, so the returned length decides how much is
// appended.
std::string utf8_of(const std::string& dos) {
    std::string out;
    for (unsigned char c : dos) {
        char utf8[4];
        out.append(utf8, size_t(cp437_to_utf8(c, utf8)));
    }
    return out;
}

// Gives 0 for A: up to 25 for Z:, in either case, so "c:\APP" gives 2; without a letter and colon
// it gives -1. Callers must test for that before using it as an index into touched.
int drive_of(const std::string& dos) {
    return dos.size() >= 2 && dos[1] == ':' && std::isalpha(static_cast<unsigned char>(dos[0]))
               ? std::toupper(static_cast<unsigned char>(dos[0])) - 'A'
               : -1;
}

struct Plan {
    std::vector<std::string> lines; // what is shown, each under the heading
    // Indexed by drive_of; it keeps a drive in the plan even when its net change in bytes is zero.
    bool touched[26] = {};
};

void plan_file(Plan& plan, const Fields& e) {
    const std::string shown = field(e, "dos");
    std::string dos, original;
    // The record holds UTF-8, while the overlay lookup and drive_of work on the DOS bytes.
    record_dos_text(shown, dos);
    std::string decision = "new";
    // Appending is tested first: a file that was added to also has an original, and would
    // otherwise be told as overwritten.
    if (field(e, "appended") == "true")
        decision = "append";
    else if (dry_run_original(dos.c_str(), original))
        decision = "overwrite";
    const std::string size = field(e, "size");
    // Each decision set above needs a key here, as at() throws on one it does not find.
    static const std::map<std::string, std::string> said = {
        {"new", "new"}, {"append", "added to the file there"}, {"overwrite", "over the file there"}};
    plan.lines.push_back("write " + shown + " (" + size + " bytes, " + said.at(decision) + ")");
    if (drive_of(dos) >= 0) plan.touched[drive_of(dos)] = true;
    record_event("plan_file", {host_field("dos", shown), host_field("host", field(e, "host")),
                               number_field("size", std::strtoll(size.c_str(), nullptr, 10)),
                               host_field("decision", decision)});
}

// No drive is marked, because a file that stays takes no room.
void plan_kept(Plan& plan, const Fields& e) {
    const std::string shown = field(e, "dos"), reason = field(e, "reason");
    plan.lines.push_back("keep " + shown + " (the file there stays: " + reason + ")");
    record_event("plan_file", {host_field("dos", shown), host_field("host", field(e, "host")),
                               host_field("decision", "keep"), host_field("reason", reason)});
}

void plan_directory(Plan& plan, const Fields& e) {
    const std::string shown = field(e, "dos");
    std::string dos;
    record_dos_text(shown, dos);
    plan.lines.push_back("make the directory " + shown);
    if (drive_of(dos) >= 0) plan.touched[drive_of(dos)] = true;
    record_event("plan_directory", {host_field("dos", shown), host_field("host", field(e, "host"))});
}

void plan_startup_file(Plan& plan, const Fields& e) {
    const std::string shown = field(e, "dos"), backup = field(e, "backup");
    std::string dos, before;
    record_dos_text(shown, dos);
    dry_run_original(dos.c_str(), before);
    plan.lines.push_back("change " + shown + (backup.empty() ? "" : ", the old one kept as " + backup) + ":");
    std::string diff;
    // Compares the text before the run with the one the run would leave. Each line goes two ways:
    // as UTF-8 to the screen, and as unconverted DOS bytes into the recorded diff.
    for (const std::string& line : line_diff(before, text_now(dos))) {
        plan.lines.push_back("  " + utf8_of(line));
        diff += line + "\n";
    }
    if (drive_of(dos) >= 0) plan.touched[drive_of(dos)] = true;
    record_event("plan_startup_file",
                 {host_field("dos", shown), host_field("backup", backup), dos_field("diff", diff.c_str())});
}

void plan_program(Plan& plan, const Fields& e) {
    std::string command = field(e, "command");
    while (!command.empty() && command.back() == ' ') command.pop_back(); // an @Execute without arguments
    // Tested before "started", so a program that takes the installer's place is listed whatever
    // that field says.
    if (field(e, "replaces_installer") == "true") {
        plan.lines.push_back("start " + command +
                             " in the installer's place (not started: its exit code "
                             "is taken as 0)");
    } else if (field(e, "started") == "false") {
        plan.lines.push_back("start " + command + " (not started: its exit code is taken as 0)");
    } else {
        return; // it could not have started for real either
    }
    record_event("plan_program",
                 {host_field("command", command),
                  flag_field("replaces_installer", field(e, "replaces_installer") == "true")});
}

// Must follow the other plan functions, since it depends on the complete set of touched drives.
void plan_space(Plan& plan) {
    for (uint8_t i = 0; i < 26; ++i) {
        const int64_t added = dry_run_added(i);
        // An untouched drive with no change is left out, but one where only a directory was made
        // may still show "take 0 bytes".
        if (!dry_run_drive(i) || (!plan.touched[i] && added == 0)) continue;
        const std::string letter = std::string(1, char('A' + i)) + ":";
        const uint64_t free = dry_run_real_free(i);
        // A negative amount means the run frees room: -1500 is shown as "free 1500 bytes", while
        // the record keeps the sign in "needed".
        plan.lines.push_back(added >= 0 ? "take " + std::to_string(added) + " bytes on " + letter + " (" +
                                              std::to_string(free) + " free now)"
                                        : "free " + std::to_string(-added) + " bytes on " + letter + " (" +
                                              std::to_string(free) + " free now)");
        record_event("plan_space", {host_field("drive", letter), number_field("needed", added),
                                    number_field("free", static_cast<int64_t>(free))});
    }
}

} // namespace

void show_plan() {
    // The plan's own lines join the record as they are made: only what the run did is read.
    const std::vector<std::string> events = run_log_kept();
    Plan plan;
    for (const std::string& line : events) {
        Fields e;
        // A line that cannot be parsed is passed over, and so is an event of a kind not named
        // below, such as "start".
        if (!read_record_line(line, e)) continue;
        const std::string event = field(e, "event");
        if (event == "file") plan_file(plan, e);
        if (event == "skipped") plan_kept(plan, e);
        if (event == "directory") plan_directory(plan, e);
        if (event == "startup_file") plan_startup_file(plan, e);
        if (event == "program") plan_program(plan, e);
    }
    plan_space(plan);
    std::printf("Dry run: nothing was written and no program was started.\n");
    if (plan.lines.empty())
        std::printf("The installation would change nothing.\n");
    else
        std::printf("The installation would:\n");
    for (const std::string& line : plan.lines) std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
}
