/*
 * Turns the text after an @Out keyword into the place a file entry is written to. parse_out
 * gathers the characters, upper-cased, in the shared temporary text, completes them to a full path
 * and compares it with the project directory. The entry then holds either the remainder below that
 * directory or, with kEntryAbsolute set, the whole path, and entry_drive reads the drive letter
 * back by that flag. A label met on the way becomes an OutputDisk that parse_out owns until it
 * releases it or passes it to process_label, which links it into the drive's list or frees it as a
 * duplicate.
 */
#include "script/output_target.h"

#include "files/drive_table.h"
#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "script/blocks.h"
#include "script/disk_state.h"
#include "script/input_drive.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>

namespace {

// Characters that an output path takes as they are (after upper-casing), besides letters and digits.
bool path_char(int c) {
    // Without the c > 0 test a NUL would pass, because strchr also finds the terminator of the
    // set.
    return is_alnum(c) || c == 255 || (c > 0 && std::strchr("`!#$%&'()-.^_{}~", c) != nullptr);
}

char* copy_text(const char* text) {
    char* copy = nullptr;
    __EMemPerm(&copy, text);
    return copy;
}

// The record holds its own copy of the label, so process_label can pass a local array.
OutputDisk* new_output_disk(const char* label, const char* tag) {
    OutputDisk* disk = nullptr;
    EMemCalloc(&disk, 1, sizeof(OutputDisk), tag);
    disk->label = copy_text(label);
    return disk;
}

// Null is accepted, so callers need not know whether a label was read. The label is freed first
// because it is reached through the record.
void release_output_disk(OutputDisk*& disk) {
    if (!disk) return;
    EMemFree(&disk->label);
    EMemFree(&disk);
}

// The collected text of a specification, in the compiler's shared buffer.
struct Collect {
    char* text;
    int n = 0;
    void add(int c) {
        // One byte stays reserved for the NUL, so at most kTempTextSize - 1 characters fit. The
        // text is terminated again after each character, which lets parse_out use it as a string
        // at any moment.
        if (n >= kTempTextSize - 1) script_error("String too long: parse_out");
        text[n++] = char(to_upper(c));
        text[n] = 0;
    }
    void add_text(const char* s) {
        for (; *s; ++s) add(static_cast<unsigned char>(*s));
    }
    bool after_backslash() const { return n > 0 && text[n - 1] == '\\'; }
};

// "*": the source file's base name, or its extension right after a ".".
void add_name_part(Collect& out, const char* name) {
    // With the name SRC\READ.ME, "*.*" collects READ, then the dot, then ME. The last dot is the
    // one that splits, so A.B.C has the base A.B; a name without a dot is taken whole as base and
    // adds nothing as extension.
    const char* base = std::strrchr(name, '\\');
    base = base ? base + 1 : name;
    const char* dot = std::strrchr(base, '.');
    if (out.n > 0 && out.text[out.n - 1] == '.') {
        if (dot) out.add_text(dot + 1);
        return;
    }
    for (const char* p = base; *p && p != dot; ++p) out.add(static_cast<unsigned char>(*p));
}

// A quoted output-disk label and the colon after it; the label becomes the entry's and a new disk
// record is prepared for it.
void read_label(DosHandle handle, Project& project, FileEntry& entry, OutputDisk*& disk) {
    // get_str has to see the opening quote itself, so it goes back first.
    unreadch('"');
    entry.disk_label = get_str(handle, project, 1);
    // A second label in one specification replaces the first, whose record would otherwise be
    // lost.
    release_output_disk(disk);
    disk = new_output_disk(entry.disk_label, "parse_out");
    int c = readch(handle, 1);
    while (c == ' ' || c == '\t') c = readch(handle, 1);
    if (c != ':') {
        unreadch(c);
        syntax_expected(":");
    }
}

void read_reference(DosHandle handle, Project& project, Collect& out) {
    // The lexer needs the "@" to recognise "@@" or a variable name, so it is put back before the
    // token is read.
    unreadch('@');
    int code = get_token(handle, project, 1);
    if (code == kTokAtAt) {
        out.add('@');
        return;
    }
    Variable* var = code == kTokName ? lookup_var(project, handle, lexer.token_text, 1) : nullptr;
    if (!var) syntax_unexpected("%s", lexer.token_text);
    if (var->type == kVarDir) {
        if (disk_state.abs_output) syntax_unexpected("Subdirectory variable used with @OutAbs");
        const char* dir = var->text ? var->text : "";
        // Prevents a doubled backslash: "C:\" followed by a variable holding "\BIN" gives
        // "C:\BIN".
        if (out.after_backslash() && dir[0] == '\\') ++dir;
        out.add_text(dir);
        return;
    }
    if (var->type == kVarDrive) {
        // A drive variable is accepted only as the first thing in the path and with its colon
        // directly behind it. Letter and colon are added together here, so the colon does not pass
        // through parse_out's own test.
        int c = readch(handle, 1);
        if (out.n != 0 || c != ':') syntax_unexpected("output drive \":\"");
        out.add(var->char_value);
        out.add(':');
        return;
    }
    syntax_unexpected("%s", lexer.token_text);
}

[[noreturn]] void missing_drive(char letter) {
    wputs(error_box, "The output drive letter %c: does not exist", letter);
    wputs(error_box, "and the install script specified that one");
    wputs(error_box, "or more files are to be installed onto this drive.");
    wputs(error_box, "The installation process cannot continue.");
    wputs(error_box, nullptr);
    wait_for_esc(error_box);
    terminate_run(1);
}

} // namespace

char entry_drive(const Project& project, const FileEntry& entry) {
    // parse_out stores an absolute name as a completed path, so its first character is the drive
    // letter. The result is 0 when the output drive variable is not there either.
    if ((entry.flags & kEntryAbsolute) && entry.out_name) return entry.out_name[0];
    return project.outdrive_var ? char(project.outdrive_var->char_value) : 0;
}

bool requires_hard_disk() {
    Variable* var = find_var("REQUIRES_HARDDISK");
    return var && var->int_value != 0;
}

// Looks at the kind of drive alone; REQUIRES_HARDDISK is a separate test that callers must combine
// with it, as parse_out does.
bool drive_is_fixed(int index) {
    return drive_table(index).kind == kDriveFixed;
}

void parse_out(DosHandle handle, Project& project, FileEntry& entry) {
    // The pending label is taken over and cleared, so it serves a single entry. A quoted label in
    // the specification replaces it.
    entry.disk_label = disk_state.pending_label;
    disk_state.pending_label = nullptr;
    OutputDisk* disk = nullptr;
    Collect out{compile_temp_text()};
    // The buffer is shared and may hold older text, while an empty specification must read as an
    // empty string below.
    out.text[0] = 0;
    for (;;) {
        int c = readch(handle, 1);
        if (c == '"') {
            read_label(handle, project, entry, disk);
            out.n = 0; // the path starts after the label's colon
            out.text[0] = 0;
        } else if (c == '*') {
            if (disk_state.abs_output) syntax_unexpected("* used with @OutAbs");
            add_name_part(out, entry.name);
        } else if (c == ':') {
            // A colon is valid only as the second character, after a one-letter drive: "D:"
            // passes, "AB:" is reported.
            if (out.n != 1) syntax_unexpected(":");
            out.add(c);
        } else if (c == '@') {
            read_reference(handle, project, out);
        } else if (c == '\\') {
            if (!out.after_backslash()) out.add(c);
        } else if (path_char(c)) {
            out.add(c);
        } else {
            // A blank right after the keyword ends the specification with nothing collected. That
            // is valid and means the entry's own name in the project directory, so a check gives a
            // hint and no error.
            if (check_state.active && out.n == 0 && (c == ' ' || c == '\t'))
                check_hint(script_reader.line,
                           "the path follows @Out without a blank: @Out@!BIN\\*.* in the project directory, "
                           "@Out\\BIN\\*.* from the drive's root");
            // The character that ended the path belongs to the next token.
            unreadch(c);
            break;
        }
    }

    // Completed: a path without a drive is on the output drive, one without a root in the project
    // directory.
    char letter = project.outdrive_var ? char(project.outdrive_var->char_value) : 0;
    const char* subdir = project.subdir_var && project.subdir_var->text ? project.subdir_var->text : "\\";
    char path[kTempTextSize + kStringMax + 4];
    const char* given = out.text;
    // "?:" holds the place of a missing drive until the letter is written over it. With letter C
    // and directory \APP\, "BIN\X" becomes C:\APP\BIN\X, "\X" becomes C:\X and "D:X" becomes
    // D:\APP\X. No separator is inserted, so the directory text has to end in a backslash.
    const char* drive = given[0] && given[1] == ':' ? "" : "?:";
    const char* rest = drive[0] ? given : given + 2;
    const char* dir = rest[0] == '\\' ? "" : subdir;
    std::snprintf(path, sizeof path, "%s%.2s%s%s", drive, drive[0] ? "" : given, dir, rest);
    if (drive[0]) path[0] = letter;

    char project_dir[kStringMax + 4];
    int dir_length = std::snprintf(project_dir, sizeof project_dir, "%c:%s", letter, subdir);
    char target = letter;
    // The completed path decides, not the way it was written: with the project directory C:\APP\,
    // an explicit "C:\APP\X" is stored as the relative name X, while "D:\APP\X" stays absolute.
    if (std::strncmp(path, project_dir, size_t(dir_length)) == 0) {
        entry.flags &= uint8_t(~kEntryAbsolute);
        const char* remainder = path + dir_length;
        // An empty remainder or one equal to the source name makes out_name share the pointer of
        // entry.name. Code that frees or edits one of them must allow for that.
        entry.out_name =
            !remainder[0] || std::strcmp(remainder, entry.name) == 0 ? entry.name : copy_text(remainder);
    } else {
        entry.flags |= kEntryAbsolute;
        entry.out_name = copy_text(path);
        target = path[0];
    }

    // A check runs on the publisher's machine, whose drives are not the end user's.
    if (!drive_is_present(target) && !check_state.active) missing_drive(target);
    int index = to_upper(target) - 'A';
    settle_disk_type(project, index);
    // Output disks are used just for removable drives, and not when a hard disk is required. Both
    // branches give up the disk record, so it must not be used afterwards.
    if (!drive_is_fixed(index) && !requires_hard_disk())
        process_label(entry, index, disk);
    else
        release_output_disk(disk);
}

void process_label(FileEntry& entry, int index, OutputDisk* disk) {
    DriveInfo& drive = drive_table(index);
    // The first entry for a drive without any label gets a made-up one that names the drive, index
    // 0 giving the letter A. Later entries without a label leave the drive's current disk as it
    // is.
    if (!disk && !drive.current_output_disk) {
        char label[40];
        std::snprintf(label, sizeof label, "PAKVERO Drive %c: first disk", 'A' + index);
        entry.disk_label = copy_text(label);
        disk = new_output_disk(label, "process_label");
    }
    if (!disk) return;
    // A label occurs once in a drive's list. Returning to an earlier label makes the known record
    // current again and frees the new one; the comparison is exact, including case.
    for (OutputDisk* known = drive.output_disks; known; known = known->next) {
        if (std::strcmp(known->label, disk->label) == 0) {
            release_output_disk(disk);
            drive.current_output_disk = known;
            return;
        }
    }
    // New disks go to the front, so the list runs from newest to oldest.
    disk->next = drive.output_disks;
    drive.output_disks = disk;
    drive.current_output_disk = disk;
}

void settle_disk_type(Project& project, int index) {
    DriveInfo& drive = drive_table(index);
    if (drive.drive_flags & kDriveTypeSettled) return;
    // The drive table counts from 0 while the question takes a letter, so index 2 asks about C.
    ask_disk_type(project, char('A' + index));
    drive.drive_flags |= kDriveTypeSettled;
}
