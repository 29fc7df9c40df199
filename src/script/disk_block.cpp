#include "files/drive_table.h"
#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "script/blocks.h"
#include "script/check_script.h"
#include "script/disk_state.h"
#include "script/expressions.h"
#include "script/file_item.h"
#include "script/lexer.h"
#include "script/output_target.h"
#include "script/reader.h"
#include "script/strings.h"
#include "ui/reports.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Sums of sizes stop at the largest count rather than wrapping round to a small one.
void add_bytes(uint32_t& total, uint32_t size) {
    // The size is compared with the room left, since total + size could itself wrap: with 10 bytes
    // of room, a size of 10 is added exactly and a size of 11 gives UINT32_MAX.
    total = size > UINT32_MAX - total ? UINT32_MAX : total + size;
}

// A selected file's size goes to the disk it will be written to.
void charge(Project& project, FileEntry& entry) {
    // A requirement stated for the project excludes sizes on files; an entry without a size passes
    // and adds nothing.
    if (project.required_bytes) {
        if (entry.size) syntax_unexpected("@Size commands cannot be used when @Requires is specified");
        return;
    }
    int index = to_upper(entry_drive(project, entry)) - 'A';
    DriveInfo& drive = drive_table(index);
    // Such a drive keeps one running total; for the others the bytes are counted on the current
    // output disk.
    if (drive_is_fixed(index) || requires_hard_disk()) {
        add_bytes(drive.required, entry.size);
        return;
    }
    // A removable drive that no entry has named yet gets its first disk now.
    if (!drive.current_output_disk) process_label(entry, index, nullptr);
    add_bytes(drive.current_output_disk->required, entry.size);
}

// "C:\LIB\DISK1" is recorded as \LIB\DISK1.RED: the drive goes, the directory stays as written and a
// missing extension becomes RED.
char* library_name(const char* written) {
    const char* p = written[0] && written[1] == ':' ? written + 2 : written;
    const char* slash = std::strrchr(p, '\\');
    const char* base = slash ? slash + 1 : p;
    const char* dot = std::strrchr(base, '.');
    // A period with nothing after it counts as no extension, so both DISK1 and "DISK1." give
    // DISK1.RED. Searching from the base keeps a period in a directory name out of this.
    const char* ext = dot && dot[1] ? dot + 1 : "RED";
    int dir_length = int(base - p), base_length = int(dot ? dot - base : int(std::strlen(base)));
    char text[kFileNameMax + 8];
    std::snprintf(text, sizeof text, "%.*s%.*s.%s", dir_length, p, base_length, base, ext);
    char* copy = nullptr;
    __EMemPerm(&copy, text);
    return copy;
}

void begin_library(DosHandle handle, Project& project, DiskDef& disk) {
    if (disk_state.in_library) syntax_unexpected("@BEGINLIB");
    if (check_state.active) check_library_opened();
    demand_name(handle, project, "a library filename");
    char* written = get_fname(project, handle, 1);
    for (char* q = written; *q; ++q) *q = char(to_upper(static_cast<unsigned char>(*q)));
    FileEntry* library = nullptr;
    EMemCalloc(&library, 1, sizeof(FileEntry), "get_disk");
    library->name = library_name(written);
    EMemFree(&written);
    library->flags = kEntryLibrary;
    if (disk_state.cursor) {
        library->next = disk_state.cursor->next;
        disk_state.cursor->next = library;
    } else {
        library->next = disk.entries;
        disk.entries = library;
    }
    disk_state.library = disk_state.cursor = library;
    disk_state.in_library = true;
}

void add_file(DosHandle handle, Project& project) {
    if (!disk_state.in_library)
        script_error("All @File commands must be in the @BeginLib/@EndLib block for BINDLER");
    FileEntry* entry = get_file(handle, project);
    if (!entry) return;
    charge(project, *entry);
    // A check keeps no entry: the joining tool counts them, and a script with more of them than fit
    // is to be reported, not to stop the check.
    if (check_state.active) return release_entry(entry);
    FileEntry* library = disk_state.library;
    if (disk_state.cursor == library) {
        entry->next = library->members;
        library->members = entry;
    } else {
        entry->next = disk_state.cursor->next;
        disk_state.cursor->next = entry;
    }
    disk_state.cursor = entry;
}

} // namespace

// Appends a new disk to the project's list before reading its items. Returns false at @EndDisk and
// true when block_goto returns true; in the second case disk_state may still hold an open library.
bool define_disk(DosHandle handle, Project& project) {
    DiskDef* disk = nullptr;
    EMemCalloc(&disk, 1, sizeof(DiskDef), "get_disk disk");
    DiskDef** end = &project.disks;
    while (*end) end = &(*end)->next;
    *end = disk;
    disk_state.cursor = nullptr;
    if (disk_state.in_library) {
        // Jumped back into a library: its files go on after the last one linked.
        FileEntry* last = disk_state.library;
        // A library that has no files yet leaves the cursor on the library, which is what add_file
        // tests for.
        if (last->members)
            for (last = last->members; last->next;) last = last->next;
        disk_state.cursor = last;
    }

    for (;;) {
        int code = get_token(handle, project, 1);
        switch (code) {
        case kTokLabelKeyword: {
            expect_text(handle, "=");
            char* label = get_str(handle, project, 1); // read, not kept
            EMemFree(&label);
            break;
        }
        case kTokBeginLib: begin_library(handle, project, *disk); break;
        case kTokFile: add_file(handle, project); break;
        case kTokEndLib:
            if (!disk_state.in_library) syntax_unexpected("@ENDLIB");
            // The cursor goes back from the files to the library, so that the next library is
            // linked beside this one and not among its members.
            disk_state.cursor = disk_state.library;
            disk_state.in_library = false;
            break;
        case kTokEndDisk:
            if (disk_state.in_library) syntax_expected("@ENDLIB");
            return false;
        case kTokGoto:
            if (block_goto(handle)) return true;
            break;
        case kTokEnd: syntax_expected(disk_state.in_library ? "@ENDLIB" : "@ENDDISK");
        default:
            if (!conditional(handle, project, code)) syntax_unexpected("%s", lexer.token_text);
        }
    }
}
