/*
 * Adds up the sizes of existing files the installation would replace, per drive or per output
 * disk, and compares free space plus that sum with the space needed. check_space first has
 * count_overwritten reset the totals and run check_file over the project's entries; only then does
 * it read the free space and compare. The totals live in the drive table and the output disk
 * records, so a check_file call outside a recount adds to what is already there. A shortage ends
 * in report_shortage, which does not return.
 */
#include "install/space_check.h"

#include "files/drive_table.h"
#include "files/file_ops.h"
#include "install/output_path.h"
#include "runtime/alloc.h"
#include "script/variables.h"
#include "ui/prompts.h"
#include "ui/window.h"

#include <cstdio>

namespace {

constexpr int kDrives = 26;

// Per drive, the label of the output disk whose files are being counted.
const char* counted_label[kDrives] = {"", "", "", "", "", "", "", "", "", "", "", "", "",
                                      "", "", "", "", "", "", "", "", "", "", "", "", ""};

// A variable that is not found counts as zero. When this holds, other drives are treated like
// fixed ones, with one total per drive instead of one per disk.
bool requires_harddisk() {
    const Variable* var = find_var("REQUIRES_HARDDISK");
    return var && var->int_value != 0;
}

// Adds in 64 bits and sticks at the 32-bit maximum, because a wrapped total would look small:
// 0xFFFFFFF0 + 0x20 gives 0xFFFFFFFF, not 0x10.
uint32_t add_capped(uint32_t a, uint32_t b) {
    uint64_t sum = uint64_t{a} + b;
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

bool same_text_nocase(const char* a, const char* b) {
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
    }
    // The loop stops at the end of the shorter text, so this comparison tells "DISK" from "DISK1".
    return *a == *b;
}

// Gives 0 for "A:" or "a:" and -1 for a path without a drive. path[1] is read only once a letter
// was found, so an empty path ends at its terminator.
int drive_index_of(const char* path) {
    char c = path[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return (c >= 'A' && c <= 'Z' && path[1] == ':') ? c - 'A' : -1;
}

// A negative figure becomes zero; widened to unsigned as it is, it would pass for an enormous
// amount of space.
int32_t known(int32_t value) {
    return value < 0 ? 0 : value;
}

} // namespace

int32_t check_file(Project& project, FileEntry& entry, int drive) {
    char* path = nullptr;
    EMemCalloc(&path, 260, 1, "check_file");
    output_path(project, entry, path, 260);
    int on = drive_index_of(path);
    int32_t size = -1;
    if (drive >= 0 && drive < kDrives && entry.disk_label) counted_label[drive] = entry.disk_label;
    // With -1 the file's own drive is taken, so the next test then fails only for a path that
    // names no drive.
    if (drive < 0) drive = on;
    if (on >= 0 && on == drive) size = file_size(path);
    EMemFree(&path);
    if (size < 0) return -1;

    DriveInfo& info = drive_table(drive);
    // A removable drive takes several disks in turn, so there a file counts only when its label is
    // that of the current output disk.
    if (info.kind == kDriveFixed || requires_harddisk()) {
        info.overwritten = add_capped(info.overwritten, static_cast<uint32_t>(size));
    } else if (OutputDisk* disk = info.current_output_disk;
               disk && same_text_nocase(counted_label[drive], disk->label)) {
        disk->overwritten = add_capped(disk->overwritten, static_cast<uint32_t>(size));
    }
    return size;
}

void count_overwritten(Project& project, int drive) {
    for (const char*& label : counted_label) label = "";
    if (drive < 0) {
        for (int i = 0; i < kDrives; ++i) drive_table(i).overwritten = 0;
    } else {
        DriveInfo& info = drive_table(drive);
        if (info.kind == kDriveFixed || requires_harddisk())
            info.overwritten = 0;
        else if (info.current_output_disk)
            info.current_output_disk->overwritten = 0;
    }
    for (DiskDef* disk = project.disks; disk; disk = disk->next) {
        for (FileEntry* entry = disk->entries; entry; entry = entry->next) {
            // For a library only the members are counted, not the library entry itself.
            if ((entry->flags & kEntryKindMask) == kEntryLibrary) {
                for (FileEntry* member = entry->members; member; member = member->next)
                    check_file(project, *member, drive);
            } else {
                check_file(project, *entry, drive);
            }
        }
    }
}

void report_shortage(int drive, uint32_t minimum) {
    const DriveInfo& info = drive_table(drive);
    char letter = static_cast<char>('A' + drive);
    wputs(error_box, "The disk in output drive %c: does not have enough space.", letter);
    wputs(error_box, nullptr);
    wputs(error_box, "The minimum required free space is %lu bytes.", static_cast<unsigned long>(minimum));
    wputs(error_box, "Drive %c: has only %lu bytes currently free,", letter,
          static_cast<unsigned long>(known(info.free)));
    wputs(error_box, "plus %lu bytes of files that will be overwritten.",
          static_cast<unsigned long>(info.overwritten));
    wait_for_esc(error_box);
    terminate_run(1);
}

void check_space(Project& project) {
    // A project with a total requirement is checked against its output drive alone; the
    // requirements per drive are then not consulted.
    if (project.required_bytes != 0) {
        // '@' lies just before 'A', so a missing output drive variable fails the range test and
        // the check is skipped.
        char letter = project.outdrive_var ? static_cast<char>(project.outdrive_var->char_value) : '@';
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
        if (letter < 'A' || letter > 'Z') return;
        int drive = letter - 'A';
        count_overwritten(project, drive);
        DriveInfo& info = drive_table(drive);
        info.free = read_free_space(letter);
        // The sum is made in 64 bits and cannot wrap. With 1000000 bytes free and 200000 to be
        // overwritten, a requirement of 1200000 just fits.
        if (space_assumed(drive) || uint64_t(known(info.free)) + info.overwritten >= project.required_bytes)
            return;
        report_shortage(drive, project.required_bytes);
    }
    count_overwritten(project, -1);
    bool any_kind = requires_harddisk();
    for (int i = 0; i < kDrives; ++i) {
        DriveInfo& info = drive_table(i);
        if (!(info.drive_flags & kDrivePresent) || info.required == 0) continue;
        info.free = read_free_space('A' + i);
        // The free space is already stored at this point, so it is refreshed even for drives that
        // are not compared.
        if ((info.kind != kDriveFixed && !any_kind) || space_assumed(i)) continue;
        if (uint64_t(known(info.free)) + info.overwritten < info.required) report_shortage(i, info.required);
    }
}
