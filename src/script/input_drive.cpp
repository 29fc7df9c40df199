/*
 * Asks for the output drive and, where the drive table does not know it, for the kind of disk.
 * get_out_drive starts from the drives marked present, lets the script block narrow them while its
 * text goes to the window, then offers the rest in a list until one passes drive_accepted. The
 * block is read to its end before the list is built, because a later @Suppress can still change
 * the candidates. The letter goes into the target variable; kind and space figures go into the
 * shared drive table, where later calls find them.
 */
#include "script/input_drive.h"
#include "script/input_list.h"
#include "ui/answers.h"

#include "files/drive_table.h"
#include "platform/machine/answers_record.h"
#include "runtime/alloc.h"
#include "script/arguments.h"
#include "script/blocks.h"
#include "script/input_body.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/variables.h"
#include "ui/list.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>

namespace {

constexpr int kDrives = 26;
// Holds "Drive C:" with its closing null, 9 bytes.
constexpr int kItemSize = 12;

// Drives of the mask bits of @Suppress.
constexpr uint8_t kMaskRemovable = 1, kMaskFixed = 2, kMaskRemote = 4, kMaskLocal = 8, kMaskCdrom = 16,
                  kMaskNotCdrom = 32;

// The bits are joined by "or", so one that fits is enough: mask 5 takes removable drives and also
// remote ones of another kind. A drive of unknown kind counts as fixed, since that bit takes
// whatever is not kDriveRemovable.
bool matches(const DriveInfo& d, uint16_t mask) {
    bool remote = d.drive_flags & kDriveRemote;
    bool cdrom = d.drive_flags & kDriveCdrom;
    return ((mask & kMaskRemovable) && d.kind == kDriveRemovable) ||
           ((mask & kMaskFixed) && d.kind != kDriveRemovable) || ((mask & kMaskRemote) && remote) ||
           ((mask & kMaskLocal) && !remote) || ((mask & kMaskCdrom) && cdrom) ||
           ((mask & kMaskNotCdrom) && !cdrom);
}

// Writes text into the current window, a line feed also returning to the left column.
void write_lines(const char* text) {
    for (; *text; ++text) {
        wputc(static_cast<unsigned char>(*text));
        if (*text == '\n') wputc('\r');
    }
}

// The target named where the body begins (a drive variable), or null. A keyword there is read again
// as body text; any other name is dropped.
Variable* opening_target(DosHandle handle, Project& project) {
    if (write_leading_blanks(handle) != '@') return nullptr;
    int code = get_token(handle, project, 1);
    if (code != kTokName) {
        // The token has been consumed by now, so it is pushed back for the loop in get_out_drive
        // to meet it again.
        unreadstr(code == kTokAtAt ? "@@" : lexer.token_text);
        return nullptr;
    }
    Variable* var = lookup_var(project, handle, lexer.token_text, 1);
    return var && var->type == kVarDrive ? var : nullptr;
}

// Takes a bare drive letter or a bracketed argument list. A letter can just remove its drive,
// while 0 or 1 with a mask switches the matching drives off or on, so the order of several
// @Suppress items matters. For example, 0 with mask 2 drops the present drives that are not
// removable, and a following 1 with mask 4 brings the remote ones back.
void suppress(DosHandle handle, Project& project, bool candidate[kDrives]) {
    int c = skip_white(handle);
    if (c != '(') {
        c = readch(handle, 1);
        // Nothing but a letter may get past this check: the subtraction below would index outside
        // the 26 entries.
        if (!is_letter(c)) syntax_expected("%c as a parameter to %s", c, "@Suppress");
        candidate[to_upper(c) - 'A'] = false;
        return;
    }
    uint8_t value = 0;
    uint16_t mask = 0;
    std::snprintf(lexer.token_text, kTokenTextMax, "%s", "@Suppress");
    int count = get_args(project, handle, {arg_optional(), arg_char(value), arg_word(mask)});
    if (is_letter(value)) {
        candidate[to_upper(value) - 'A'] = false;
        return;
    }
    if (count < 2) syntax_expected("Either drive letter or mask");
    bool on;
    // The plain value and the digit character are both accepted, so 0 and '0' switch off, 1 and
    // '1' switch on.
    if (value == 0 || value == '0')
        on = false;
    else if (value == 1 || value == '1')
        on = true;
    else
        syntax_expected("Drive letter between 'A' and 'Z'");
    // Only drives that exist can be offered.
    for (int i = 0; i < kDrives; ++i) {
        const DriveInfo& d = drive_table(i);
        if ((d.drive_flags & kDrivePresent) && matches(d, mask)) candidate[i] = on;
    }
}

// The user may write to the drive, or it holds no disk yet (the space is read when one is inserted).
bool drive_accepted(char letter) {
    int index = letter - 'A';
    int disk = ckdrive_open(letter);
    if (disk != -1 && disk != 0) return true;
    DriveInfo& d = drive_table(index);
    // -1 marks a figure not read yet; once read, it stays in the drive table for later tries.
    if (d.free == -1) d.free = read_free_space(letter);
    if (d.total == -1) d.total = read_total_space(letter);
    return (d.drive_flags & kDriveCdrom) || (d.free >= 0 && d.total >= 0);
}

} // namespace

void ask_disk_type(Project&, char letter) {
    DriveInfo& d = drive_table(letter - 'A');
    if (d.kind != kDriveUnknown) return;
    Variable* assume = find_var("@ASSUMEHARDDISK");
    if (assume && assume->int_value != 0) {
        // Above zero means a hard disk, below zero a floppy; zero, like a missing variable, leads
        // to the question.
        d.kind = assume->int_value > 0 ? kDriveFixed : kDriveRemovable;
        return;
    }
    clear_window();
    set_cursor(2, 18);
    char line[80];
    std::snprintf(line, sizeof line, "  Please select the disk type of output disk %c:", letter);
    write_lines(line);
    set_cursor(10, 1);
    write_lines("  If you are installing onto a hard disk, RAM disk, or other NON-REMOVABLE\n"
                "  disk please select \"Hard Disk\".  If you are installing onto a 5.25\"\n"
                "  floppy diskette, 3.5\" microfloppy diskette, or other REMOVABLE disk\n"
                "  please select \"Floppy Disk\".");
    char hard[16] = "Hard Disk", floppy[16] = "Floppy Disk";
    char* items[] = {hard, floppy};
    const char* keys[] = {"hard", "floppy"};
    int chosen = answered_choice("disk_type", 0, items, keys, 2);
    if (chosen < 0) {
        chosen = list_choose(items, 5, 33, 6, 47, 1, 0, 0);
        if (chosen >= 0) answers_record_text("disk_type", keys[chosen]);
    }
    if (chosen < 0) terminate_run(0);
    // The list index is stored as the kind itself, so the order of items and keys must agree with
    // the values of the drive kinds.
    d.kind = int16_t(chosen);
    clear_window();
}

bool get_out_drive(DosHandle handle, Project& project) {
    bool candidate[kDrives];
    // Only present drives become candidates, and suppress keeps it so: a letter can just remove,
    // and a mask touches present drives alone.
    for (int i = 0; i < kDrives; ++i) candidate[i] = drive_table(i).drive_flags & kDrivePresent;
    Variable* target = opening_target(handle, project);
    if (!target) target = project.outdrive_var ? project.outdrive_var : get_var(project, "@OUTDRIVE");
    for (;;) {
        // The early exit from this loop comes before any list item is allocated, so it has nothing
        // to free.
        int code = body_token(handle, project);
        if (code == kTokEndOutDrive) break;
        if (code == kTokSuppress)
            suppress(handle, project, candidate);
        else if (code == kTokPrompt)
            skip_item_text(handle, project);
        else if (body_statement(handle, project, code))
            return true;
    }
    char* items[kDrives] = {};
    char letters[kDrives];
    char keys_text[kDrives][2] = {};
    const char* keys[kDrives] = {};
    int count = 0, preselected = 0;
    for (int i = 0; i < kDrives; ++i) {
        if (!candidate[i]) continue;
        EMemCalloc(&items[count], 1, kItemSize, "get_out_drive");
        std::snprintf(items[count], kItemSize, "Drive %c:", 'A' + i);
        letters[count] = char('A' + i);
        keys_text[count][0] = letters[count];
        keys[count] = keys_text[count];
        // Ends on the last candidate not after the current letter: with A, C and E offered and D
        // current, index 1 (C) is preselected.
        if ('A' + i <= target->char_value) preselected = count;
        ++count;
    }
    // At most 11 rows are shown: 3 drives take rows 5 to 7, 11 or more take rows 5 to 15.
    int span = count > 10 ? 10 : count - 1;
    int top = 5, left = 34, bottom = 5 + span, right = 45;
    place_list(top, left, bottom, right);
    // The answers file answers the first time; a drive it names that cannot be used is asked again.
    int answered = answered_choice("drive", script_reader.token_line, items, keys, count);
    for (;;) {
        const bool asked = answered < 0;
        int chosen = answered >= 0 ? answered
                                   : list_choose(items, top, left, bottom, right, count - 1, preselected, 0);
        // Cleared after its first use; otherwise a refused drive from the answers file would be
        // picked again without end.
        answered = -1;
        if (asked && chosen >= 0) answers_record_text("drive", keys[chosen]);
        if (chosen < 0) terminate_run(0);
        preselected = chosen;
        char letter = letters[chosen];
        // Stored before the checks, so a refused letter stays in the variable until the next
        // choice replaces it.
        target->char_value = uint8_t(letter);
        ask_disk_type(project, letter);
        if (drive_accepted(letter)) break;
        wputs(notice_box, "You do not appear to have the minimum access rights to");
        wputs(notice_box, "drive %c: which are required for installation.", letter);
        wputs(notice_box, nullptr);
        wputs(notice_box, "Press the [Esc] key to abort, any other key to continue...");
        show_and_wait(notice_box);
    }
    for (int i = 0; i < count; ++i) EMemFree(&items[i]);
    clear_window();
    return false;
}
