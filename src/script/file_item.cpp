/*
 * Turns the text after @File into a FileEntry. The name comes first, then items in any order until
 * a token of the enclosing block ends the entry and is pushed back. Each output alternative is
 * parsed straight into the entry and the drive table, then rolled back if its drive is too small,
 * so the last one that fits stands. Only at the end is the entry returned or released, because its
 * whole text has to be read even when a group or option has already failed. A released entry
 * leaves its disk label in disk_state for a later output specification.
 */
#include "script/file_item.h"

#include "files/drive_table.h"
#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "script/check_script.h"
#include "script/disk_state.h"
#include "script/expressions.h"
#include "script/keywords.h"
#include "script/lexer.h"
#include "script/output_target.h"
#include "script/reader.h"
#include "script/selection.h"
#include "script/strings.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/window.h"

#include <cstring>

namespace {

// One slot for each letter A to Z; a drive's index is its upper-case letter minus 'A'.
constexpr int kDrives = 26;

// What an alternative that the drive cannot take must put back.
struct Undo {
    char* out_name;
    char* disk_label;
    // Holds just the kEntryAbsolute bit, so undo leaves the other flags as they are.
    uint8_t absolute;
    OutputDisk* heads[kDrives];
    OutputDisk* currents[kDrives];
};

// Copies pointers, not strings or disks. It has to run before parse_out, which can put a new
// output disk at the head of a drive's list.
Undo remember(const FileEntry& entry) {
    Undo u{entry.out_name, entry.disk_label, uint8_t(entry.flags & kEntryAbsolute), {}, {}};
    for (int i = 0; i < kDrives; ++i) {
        u.heads[i] = drive_table(i).output_disks;
        u.currents[i] = drive_table(i).current_output_disk;
    }
    return u;
}

// A list head that differs from the remembered one marks a disk made by the rejected alternative.
// One disk per drive is freed, which relies on parse_out adding no more than that for an
// alternative.
void undo(FileEntry& entry, const Undo& u) {
    for (int i = 0; i < kDrives; ++i) {
        DriveInfo& drive = drive_table(i);
        if (drive.output_disks != u.heads[i]) {
            OutputDisk* made = drive.output_disks; // the one parse_out put at the head
            EMemFree(&made->label);
            EMemFree(&made);
        }
        drive.output_disks = u.heads[i];
        drive.current_output_disk = u.currents[i];
    }
    entry.out_name = u.out_name;
    entry.disk_label = u.disk_label;
    entry.flags = uint8_t((entry.flags & ~kEntryAbsolute) | u.absolute);
}

// The capacity of the drive, asking for a disk while none can be read.
int32_t drive_capacity(char letter) {
    DriveInfo& drive = drive_table(to_upper(letter) - 'A');
    // The first positive size is kept in the drive table, so later entries for the same drive
    // neither measure it nor ask for a disk again.
    if (drive.total > 0) return drive.total;
    set_space_quiet(true);
    for (;;) {
        int32_t total = read_total_space(letter);
        if (total > 0) {
            drive.total = total;
            break;
        }
        wputs(question_box, "Please place a blank, formatted disk in drive %c:", to_upper(letter));
        ask_ok_cancel(question_box);
    }
    set_space_quiet(false);
    return drive.total;
}

struct Alternatives {
    int given = 0;
    int highest = 0; // threshold of the last alternative given
    bool accepted = false;
};

void read_alternative(DosHandle handle, Project& project, FileEntry& entry, int code, Alternatives& alt) {
    int threshold = out_threshold(code);
    // Thresholds must rise strictly, and one of 0 can stand only first. @Out360K (350) then
    // @Out720K (710) passes; a further @Out360K fails because 710 >= 350.
    if (alt.given > 0 && (threshold == 0 || alt.highest >= threshold))
        syntax_unexpected("@Outxxx commands are not in ascending order");
    ++alt.given;
    alt.highest = threshold;
    disk_state.abs_output = code == kTokOutAbs;
    if (code == kTokAppendTo) entry.flags |= kEntryAppend;

    Undo u = remember(entry);
    parse_out(handle, project, entry);
    if (check_state.active) { // a check reads every alternative and measures no drive
        // Without this, get_file would drop every checked entry that has alternatives.
        alt.accepted = true;
        return;
    }
    int32_t capacity = drive_capacity(entry_drive(project, entry));
    // Thresholds count units of 1024 bytes: @Out720K needs 710 * 1024 = 727040 bytes, so a drive
    // of 362496 bytes is refused and one of 730112 is taken. A threshold of 0 passes on any drive,
    // since drive_capacity returns only positive sizes.
    if (capacity >= int32_t(threshold) * 1024) {
        alt.accepted = true;
        return;
    }
    undo(entry, u);
}

} // namespace

void release_entry(FileEntry*& entry) {
    // out_name may be the same pointer as name, as get_file sets it when no output is given; the
    // comparison keeps that string from being freed twice. The disk label is not freed here, so a
    // caller that still needs it must take it first.
    if (entry->out_name && entry->out_name != entry->name) EMemFree(&entry->out_name);
    EMemFree(&entry->name);
    EMemFree(&entry);
}

namespace {

// These tokens belong to the surrounding block or end the input, so get_file gives them back
// instead of handling them.
bool ends_entry(int code) {
    return code == kTokFile || code == kTokBeginLib || code == kTokEndLib || code == kTokEndDisk ||
           code == kTokDisplay || code == kTokEnd;
}

// A keyword or the end of the input where a number should stand: what reports it is missing.
void demand_number(DosHandle handle, Project& project, const char* what) {
    int c = skip_white(handle);
    if (c == '@') {
        int code = get_token(handle, project, 0);
        if (code != kTokName) syntax_expected("%s", what);
        unreadstr(lexer.token_text); // an integer variable: get_number reads it again
        return;
    }
    // A minus sign counts as the start of a number; the range is left to get_number, which
    // read_size calls with 0 as its lower bound.
    if (!is_digit(c) && c != '-') syntax_expected("%s", what);
}

void read_name(DosHandle handle, Project& project, FileEntry& entry) {
    demand_name(handle, project, "a file name");
    entry.name = get_fname(project, handle, 1);
    size_t n = std::strlen(entry.name);
    for (size_t i = 0; i < n; ++i) entry.name[i] = char(to_upper(static_cast<unsigned char>(entry.name[i])));
    // One final dot is dropped: "README." becomes "README", while "A.." becomes "A.".
    if (n > 0 && entry.name[n - 1] == '.') entry.name[--n] = 0;
    if (std::strpbrk(entry.name, "?*")) entry.flags2 |= kEntry2Wild;
}

uint32_t read_size(DosHandle handle, Project& project) {
    demand_number(handle, project, "a file size");
    int32_t size = get_number(project, handle, "@Size", 0, kNumberMax);
    if (size < 0) syntax_expected("a file size"); // the input ended right after the number
    return uint32_t(size);
}

// Letters are raised to upper case before the test, and the word is freed here, so only the
// verdict leaves the method.
bool read_group_item(DosHandle handle, Project& project) {
    char* letters = get_word(handle);
    if (!letters || !letters[0]) syntax_expected("group letter(s)");
    for (char* p = letters; *p; ++p) *p = char(to_upper(static_cast<unsigned char>(*p)));
    bool passes = group_item_passes(project, letters);
    EMemFree(&letters);
    return passes;
}

} // namespace

void demand_name(DosHandle handle, Project& project, const char* what) {
    int c = skip_white(handle);
    if (c == '@') {
        int code = get_token(handle, project, 0);
        if (code != kTokName && code != kTokAtAt) syntax_expected("%s", what);
        // What was read goes back as text, so that the get_fname call that follows sees the name
        // from its first character.
        unreadstr(code == kTokAtAt ? "@@" : lexer.token_text); // a variable part of the name
        return;
    }
    if (c == -1 || !legal_fname_char(c)) syntax_expected("%s", what);
}

// The result does two jobs: get_file takes any value from 0 up as the sign of an @Out keyword, and
// read_alternative compares the values for order and capacity. A new keyword needs a value that
// fits its place in the ascending order.
int out_threshold(int code) {
    switch (code) {
    case kTokOut:
    case kTokOut0K:
    case kTokOutAbs:
    case kTokAppendTo: return 0;
    case kTokOut128K: return 128;
    case kTokOut360K: return 350;
    case kTokOut512K: return 512;
    case kTokOut720K: return 710;
    case kTokOut1M: return 1000;
    case kTokOut1440K: return 1430;
    case kTokOut5M: return 5000;
    case kTokOut10M: return 10000;
    case kTokOut20M: return 20000;
    case kTokOut30M: return 30000;
    default: return -1;
    }
}

FileEntry* get_file(DosHandle handle, Project& project) {
    FileEntry* entry = nullptr;
    EMemCalloc(&entry, 1, sizeof(FileEntry), "get_file");
    entry->overwrite = kTokOverwrite;
    entry->flags = kEntryMember;
    bool groups_pass = true, options_pass = true;
    bool chosen = false; // a group, an option or a drive's size decides whether it is installed
    Alternatives alt;
    // Taken before the name is read, since the reader's token line moves on with later tokens;
    // check_file gets the line of the entry's start.
    uint32_t line = script_reader.token_line;
    read_name(handle, project, *entry);

    for (;;) {
        int code = get_token(handle, project, 1);
        if (ends_entry(code)) {
            unget_token(code);
            break;
        }
        if (out_threshold(code) >= 0) {
            if (out_threshold(code) > 0) chosen = true;
            read_alternative(handle, project, *entry, code, alt);
            continue;
        }
        switch (code) {
        case kTokSize: entry->size = entry->size2 = read_size(handle, project); break;
        case kTokCrc:
            get_number(project, handle, "@CRC", 0, 65535); // the library brings the CRC itself
            entry->flags |= kEntryVerify;
            break;
        case kTokGroup:
            chosen = true;
            // A failed item is never made good by a later one: every @Group item must pass, and
            // the same holds for options.
            if (!read_group_item(handle, project)) groups_pass = false;
            break;
        case kTokOption:
            chosen = true;
            if (!option(project, uint16_t(get_number(project, handle, "@OPTION", 0, 65535)), kSelQuery))
                options_pass = false;
            break;
        case kTokOverwrite:
        case kTokAskOverwrite:
        case kTokNoOverwrite: entry->overwrite = uint16_t(code); break;
        case kTokDecompress: break; // every file lies in a library, which says how it is stored
        default:
            // @OUTBIN\*.* reads as one name: the letters of the path run on from the keyword.
            if (check_state.active && code == kTokName && std::strncmp(lexer.token_text, "@OUT", 4) == 0)
                check_hint(script_reader.token_line,
                           "a path that begins with a letter follows @Out after @!, as "
                           "in @Out@!BIN\\*.*");
            if (!conditional(handle, project, code)) syntax_unexpected("%s", lexer.token_text);
        }
    }

    if (check_state.active) {
        const char* library = disk_state.library ? disk_state.library->name : "";
        // The last argument is true only for a file installed under all conditions: no group,
        // option or size threshold, and not inside an @If.
        check_file(line, library, entry->name, entry->size, !chosen && script_check.if_depth == 0);
        // Selection is ignored in a check, so the entry still reaches add_file, which charges its
        // size to a disk.
        groups_pass = options_pass = true;
    }
    // An entry without alternatives is not dropped here; it falls back to its own name below.
    bool drop = alt.given > 0 && !alt.accepted;
    if (!drop) {
        if (!entry->out_name) entry->out_name = entry->name; // the project directory, same name
        int index = to_upper(entry_drive(project, *entry)) - 'A';
        if (index >= 0 && index < 26) {
            settle_disk_type(project, index);
            if (!disk_state.default_label_done) {
                // The flag is set by the first entry to get here, even if its drive is fixed or it
                // has a label, and before groups and options are looked at. Later entries
                // therefore make no default disk at this point.
                disk_state.default_label_done = true;
                if (!drive_is_fixed(index) && !entry->disk_label && !requires_hard_disk())
                    process_label(*entry, index, nullptr);
            }
        }
        if (groups_pass && options_pass) return entry;
    }
    // Must come before release_entry, after which the entry can no longer be read.
    if (entry->disk_label) disk_state.pending_label = entry->disk_label;
    release_entry(entry);
    return nullptr;
}
