// The CONFIG.SYS editor: FILES and BUFFERS raised to the script's minimum, LASTDRIVE raised to its
// letter, DEVICE lines added for drivers the file does not load yet. Nothing is lowered or removed.
#include "runtime/alloc.h"
#include "script/keywords.h"
#include "sysfiles/edit_state.h"
#include "sysfiles/startup_editors.h"
#include "sysfiles/startup_reader.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Lines up to this length are edited; longer ones are copied as they stand.
constexpr size_t kConfigLineMax = 254;

// Changes 'a' to 'z' alone; keywords and driver names are compared in this form.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return text;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The base name and extension of the driver a DEVICE text names, upper-cased.
std::string driver_name(const std::string& text) {
    // "C:\DOS\ANSI.SYS /X" gives "ANSI.SYS": the arguments go first, so that a slash or colon in
    // them is not taken for the end of the path.
    std::string word = text.substr(0, text.find_first_of(" \t\n"));
    size_t slash = word.find_last_of("\\/:");
    return upper(slash == std::string::npos ? word : word.substr(slash + 1));
}

// One pass over the file: line() raises or ticks off what it meets and copies every line, then
// end_of_file() adds the rest. A met flag says the keyword was seen, whether or not its value had
// to change; a driver is ticked off by emptying its entry in changes.devices.
struct Edit {
    SysFileChanges& changes;
    EditState& s;
    bool files_met = false, buffers_met = false, lastdrive_met = false;

    void out(const std::string& line) const {
        finish_line(s.drive, s.out, line.c_str(), s.mode, kLineEnd | kLineWanted);
    }

    void report_and_out(const std::string& line) {
        report_change(s, changes, "The line \"%s\" %s added.\n", line.c_str(), s.verb);
        out(line);
        s.changed = true;
    }

    // False once every requested driver has been met; later DEVICE lines are then copied without a
    // look.
    bool wants_devices() const {
        for (int i = 0; changes.devices[i]; ++i)
            if (changes.devices[i][0]) return true;
        return false;
    }

    // Only base names are compared, so a driver loaded from another directory counts as present.
    // One line ticks off one entry, the first that matches.
    void device(const std::string& up, size_t key) {
        size_t at = key + 6;
        while (at < up.size() && (up[at] == '=' || up[at] == ';' || is_blank(up[at]))) ++at;
        std::string have = driver_name(up.substr(at));
        for (int i = 0; changes.devices[i]; ++i) {
            char* wanted = changes.devices[i];
            if (wanted[0] && driver_name(wanted) == have) {
                wanted[0] = '\0';
                return;
            }
        }
    }

    // The number after the keyword, or -1.
    static long number_after(const std::string& up, const char* keyword) {
        // The keyword must occur in up, which the test in line() ensures before this is called.
        size_t at = up.find(keyword) + std::strlen(keyword);
        while (at < up.size() && (up[at] == '=' || up[at] == ';' || is_blank(up[at]))) ++at;
        if (at >= up.size() || up[at] < '0' || up[at] > '9') return -1;
        long value = 0;
        // Stops growing at 100000, so a long run of digits cannot overflow; a value cut off there
        // is still above any 16-bit minimum.
        for (; at < up.size() && up[at] >= '0' && up[at] <= '9' && value < 100000; ++at)
            value = value * 10 + (up[at] - '0');
        return value;
    }

    // FILES or BUFFERS raised to the wanted minimum.
    void minimum(std::string& line, const std::string& up, const char* keyword, uint16_t wanted) {
        long have = number_after(up, keyword);
        // A line without a number gives -1, which is below every minimum, so it is replaced too
        // and reported as increased from 0.
        if (have >= long(wanted)) return;
        char text[80];
        // Formatted twice: this pass fills in the keyword and turns %%s and %%u into %s and %u,
        // which report_change fills in. FILES gives "The FILES= size %s increased from %u to %u".
        std::snprintf(text, sizeof text, "The %s= size %%s increased from %%u to %%u\n", keyword);
        report_change(s, changes, text, s.verb, unsigned(have < 0 ? 0 : have), unsigned(wanted));
        std::snprintf(text, sizeof text, "%s=%d", keyword, int(wanted));
        line = text;
        s.changed = true;
    }

    void lastdrive(std::string& line, const std::string& up, size_t key) {
        lastdrive_met = true;
        size_t at = key + 9;
        if (at >= up.size() || !(up[at] == '=' || is_blank(up[at]))) return;
        while (at < up.size() && (up[at] == '=' || is_blank(up[at]))) ++at;
        char have = at < up.size() ? up[at] : '\0';
        // Letters compare by their codes: D is below M and is raised, Z is kept. A missing letter
        // is '\0', below every letter, so the line is replaced and the old value shown as '?'.
        if (have >= char(changes.lastdrive)) return;
        report_change(s, changes, "The LASTDRIVE= letter %s increased from %c to %c\n", s.verb,
                      have >= 'A' && have <= 'Z' ? have : '?', char(changes.lastdrive));
        char text[16];
        std::snprintf(text, sizeof text, "LASTDRIVE=%c", char(changes.lastdrive));
        line = text;
        s.changed = true;
    }

    void line(std::string text) {
        // Such a line is copied without being matched, so a setting on it does not count as met.
        if (text.size() > kConfigLineMax) return out(text);
        if (!text.empty() && text.back() == ' ') text.pop_back();
        std::string up = upper(text);
        size_t key = 0;
        while (key < up.size() && is_blank(up[key])) ++key;
        // Compares at the first non-blank character; key may equal the length of a blank line,
        // where compare just finds no match.
        auto begins = [&](const char* word) { return up.compare(key, std::strlen(word), word) == 0; };
        // A setting the script did not ask for is zero, and its lines pass through untouched.
        if (wants_devices() && begins("DEVICE")) {
            device(up, key);
        } else if (changes.lastdrive && begins("LASTDRIVE")) {
            lastdrive(text, up, key);
        } else if (changes.buffers && begins("BUFFERS")) {
            buffers_met = true;
            minimum(text, up, "BUFFERS", changes.buffers);
        } else if (changes.files && begins("FILES")) {
            files_met = true;
            minimum(text, up, "FILES", changes.files);
        }
        out(text);
    }

    void end_of_file() {
        // Entries emptied by device() are skipped but still freed; their pointers are not null, so
        // they do not end the loop.
        for (int i = 0; changes.devices[i]; ++i) {
            if (changes.devices[i][0]) report_and_out(std::string("DEVICE=") + changes.devices[i]);
            EMemFree(&changes.devices[i]);
        }
        char text[16];
        if (changes.files && !files_met) {
            std::snprintf(text, sizeof text, "FILES=%d", int(changes.files));
            report_and_out(text);
        }
        // Only a real letter makes a new line. A LASTDRIVE line seen in the file rules out a
        // second one.
        if (changes.lastdrive >= 'A' && changes.lastdrive <= 'Z' && !lastdrive_met) {
            std::snprintf(text, sizeof text, "LASTDRIVE=%c", char(changes.lastdrive));
            report_and_out(text);
        }
        if (changes.buffers && !buffers_met) {
            std::snprintf(text, sizeof text, "BUFFERS=%d", int(changes.buffers));
            report_and_out(text);
        }
    }
};

} // namespace

// The order matters: prepare_edit opens the files, end_of_file completes the new text, commit_edit
// puts it in place or discards it, and closing_report describes the result. Clearing
// config_changes makes a further call do nothing.
void edit_config(Project& project) {
    SysFileChanges* changes = project.config_changes;
    if (!changes || (!changes->devices[0] && !changes->lastdrive && !changes->files && !changes->buffers))
        return;
    EditState state;
    prepare_edit(project, *changes, boot_drive_letter(project), kConfigNames, state);
    Edit edit{*changes, state};
    StartupReader reader;
    reader.handle = state.in;
    std::string text;
    bool line_end = false;
    while (read_startup_line(reader, text, line_end)) edit.line(text);
    edit.end_of_file();
    commit_edit(project, state);
    project.config_changes = nullptr;
    closing_report(project, state);
}
