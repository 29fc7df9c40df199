// The installation loop and the stored members' way through the copy buffer: copy_file fills the buffer
// with a stretch of the library and takes each member from where it lies there, flushram writes the
// pending copies out to their files.
#include "install/install.h"

#include "files/drive_table.h"
#include "files/file_ops.h"
#include "install/install_record.h"
#include "install/install_state.h"
#include "install/output_path.h"
#include "install/read_lib.h"
#include "install/space_check.h"
#include "runtime/alloc.h"
#include "runtime/critical_error.h"
#include "runtime/run_buffers.h"
#include "script/variables.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr uint32_t kWritePiece = 30720;
constexpr uint16_t kLabelSize = 100;

bool same_label(const char* a, const char* b) {
    a = a ? a : "";
    b = b ? b : "";
    for (; *a && *b; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

uint32_t buffer_size() {
    return static_cast<uint32_t>(run_buffers.copy_end - run_buffers.copy_start);
}

// Releases every pending copy but keep, which stays as the only one.
void empty_pending(FileEntry* keep) {
    for (FileEntry* copy = install_state.pending; copy;) {
        FileEntry* next = copy->next;
        if (copy != keep) EMemFree(&copy);
        copy = next;
    }
    install_state.pending = keep;
    if (keep) keep->next = nullptr;
    run_buffers.copy_fill = run_buffers.copy_start;
}

void write_pending() {
    flushram(*install_state.project, install_state.pending);
    empty_pending(nullptr);
}

FileEntry* append_pending(const FileEntry& entry) {
    FileEntry* copy = nullptr;
    EMemCalloc(&copy, 1, sizeof(FileEntry), install_state.pending ? "copy 2" : "copy 1");
    *copy = entry;
    copy->next = nullptr;
    if (!install_state.pending) {
        install_state.pending = copy;
        run_buffers.copy_fill = run_buffers.copy_start;
    } else {
        FileEntry* last = install_state.pending;
        while (last->next) last = last->next;
        last->next = copy;
    }
    return copy;
}

// Files for one removable output disk are written together, before those of the next disk are read.
void group_by_output_disk(Project& project, const FileEntry& entry) {
    const char drive = output_drive_of(project, entry);
    const int index = std::toupper(static_cast<unsigned char>(drive)) - 'A';
    if (index < 0 || index > 25 || drive_table(index).kind == kDriveFixed) return;
    const Variable* harddisk = find_var("REQUIRES_HARDDISK");
    if (harddisk && harddisk->int_value != 0) return;
    if (!install_state.disk_label) EMemCalloc(&install_state.disk_label, 1, kLabelSize, "copy_file");
    const char* label = entry.disk_label ? entry.disk_label : "";
    if (install_state.pending && !same_label(label, install_state.disk_label)) write_pending();
    if (install_state.pending && install_state.disk_label[0]) return;
    std::strncpy(install_state.disk_label, label, kLabelSize - 1);
}

[[noreturn]] void refuse_split() {
    script_error("Split files are not allowed in the SFX version of w/PAKVERO");
}

// The run sets the copy buffer up at start; one too small to hold a piece would never fill.
void ensure_copy_buffer() {
    if ((run_buffers.copy_start && buffer_size() >= 4096) || install_state.pending) return;
    uint16_t size = 0;
    EMemCallocLargest(&run_buffers.copy_start, 4096, 64000, &size, "init");
    run_buffers.copy_fill = run_buffers.copy_start;
    run_buffers.copy_end = run_buffers.copy_start + size;
}

// The copy buffer holds a stretch of the library for this input: its bytes from window_start on.
bool window_valid() {
    const InstallState& s = install_state;
    return s.window_length > 0 && s.window_input == s.input && s.window_buffer == run_buffers.copy_start;
}

void forget_window() {
    install_state.window_length = 0;
}

// The library's bytes from position at on, up to left of them: where they lie in the copy buffer and
// how many it holds. A buffer that does not hold the first is filled from there in one read, so that
// the small members that follow cost no read or seek of their own.
uint8_t* library_bytes(uint32_t at, uint32_t left, uint32_t& count) {
    InstallState& s = install_state;
    if (!window_valid() || at < s.window_start || at - s.window_start >= s.window_length) {
        forget_window();
        const uint16_t size = static_cast<uint16_t>(buffer_size());
        const uint16_t need = static_cast<uint16_t>(std::min<uint32_t>(left, size));
        // An earlier lookup's error must not be shown as the reason of a short read.
        last_error_text(nullptr);
        const int got = s_read_from(s.input, at, run_buffers.copy_start, size, need);
        s.window_input = s.input;
        s.window_buffer = run_buffers.copy_start;
        s.window_start = at;
        s.window_length = static_cast<uint32_t>(got);
    }
    const uint32_t offset = at - s.window_start;
    count = std::min(left, s.window_length - offset);
    return run_buffers.copy_start + offset;
}

void close_input(const char* file_name, const char* caption) {
    forget_window();
    s_close(&install_state.input, file_name, caption);
}

// Writes a stored member from where its bytes lie in the copy buffer, filling the buffer from the
// library whenever it does not hold them.
DosHandle copy_member(Project& project, DiskDef* disk, FileEntry& entry) {
    ensure_copy_buffer();
    if (!(entry.flags2 & kEntry2RecordEnds)) refuse_split();
    // A stored member holds its file byte for byte: stored bytes of another count are damage.
    if (!stored_size_fits(entry)) {
        open_in(project, disk, &entry, install_state.input);
        ask_skip_damaged_input(project, entry, build_output_path(project, entry));
        s_seek(install_state.input, static_cast<int32_t>(entry.size2), kSeekCur, entry.name, "copy_file");
        return install_state.input;
    }
    group_by_output_disk(project, entry);
    // The buffer is about to take other bytes of the library: nothing may still wait in it.
    if (install_state.pending) write_pending();
    FileEntry* copy = append_pending(entry);
    copy->written = 0;
    copy->read_count = 0;
    copy->buffer_pos = nullptr;
    display_copy_progress(project, "Reading: Library File --> %s", copy->name);
    bool first_piece = true;
    while (copy->read_count < copy->size2) {
        poll_escape();
        if (first_piece && wants_check(project, *copy))
            display_copy_progress(project, "Verifying: %s", copy->name);
        first_piece = false;
        uint32_t count = 0;
        copy->buffer_pos = library_bytes(copy->data_pos, copy->size2 - copy->read_count, count);
        copy->data_pos += count;
        copy->read_count += count;
        if (copy->read_count == copy->size2) break;
        // The member goes on past the buffer: what it holds is written before the buffer is filled again.
        if (flushram(project, install_state.pending)) {
            empty_pending(nullptr); // its file was not to be written: the rest of it is not read
            break;
        }
        __EMemCheck(copy);
        empty_pending(copy);
    }
    if (!entry.next) close_input(entry.name, "copy 3");
    write_pending();
    return install_state.input;
}

} // namespace

char output_drive_of(const Project& project, const FileEntry& entry) {
    if ((entry.flags & kEntryAbsolute) && entry.out_name && entry.out_name[0] && entry.out_name[1] == ':')
        return entry.out_name[0];
    return project.outdrive_var ? static_cast<char>(project.outdrive_var->char_value) : 'C';
}

const char* build_output_path(Project& project, FileEntry& entry) {
    if (!install_state.out_path) {
        EMemCalloc(&install_state.out_path, 1, 150, "s_open_out");
        EMemCalloc(&install_state.out_path2, 1, 150, "s_open_out");
    }
    output_path(project, entry, install_state.out_path, 150);
    // A path cut to the buffer would name some other file.
    if (std::strlen(install_state.out_path) >= 149)
        script_error("Unable to open output file: \"%s\"", install_state.out_path);
    std::memcpy(install_state.out_path2, install_state.out_path, 150);
    return install_state.out_path;
}

DosHandle copy_file(Project* project, DiskDef* disk, FileEntry* entry) {
    if (!project || !entry) return install_state.input;
    if ((entry->flags & kEntryKindMask) == kEntryLibrary) {
        if (!entry->members) return kNoHandle;
        if (install_state.library_start)
            s_seek(install_state.input, static_cast<int32_t>(install_state.library_start), kSeekSet,
                   entry->name, "copy_file");
        forget_window(); // the index may come from another file on the same handle
        return install_state.input = open_in(*project, disk, entry, install_state.input);
    }
    return copy_member(*project, disk, *entry);
}

int flushram(Project& project, FileEntry* first) {
    for (FileEntry* copy = first; copy; copy = copy->next) {
        const uint8_t kind = copy->flags & kEntryKindMask;
        if ((copy->flags & (kEntrySkipped | kEntryComplete)) || kind == kEntryLibrary) continue;
        if (!copy->buffer_pos && copy->size2 > 0 && copy->written >= copy->read_count) return 0;
        poll_escape();
        __EMemCheck(copy);
        uint32_t left = copy->read_count - copy->written;
        const char* path = build_output_path(project, *copy);
        if (!(copy->written > 0 && install_state.output != kNoHandle)) {
            install_state.output = s_open_out(project, *copy);
            if (install_state.output == kNoHandle) continue;
            path = install_state.out_path2;
        }
        const char drive = path[0];
        while (left > kWritePiece) {
            poll_escape();
            s_write(drive, copy->buffer_pos, static_cast<uint16_t>(kWritePiece), install_state.output,
                    "f_ram 1");
            copy->written += kWritePiece;
            copy->buffer_pos += kWritePiece;
            left -= kWritePiece;
        }
        if (left > 0)
            s_write(drive, copy->buffer_pos, static_cast<uint16_t>(left), install_state.output, "f_ram 2");
        copy->written = copy->read_count;
        copy->buffer_pos = nullptr;
        if (copy->written < copy->size2) return 0;

        copy->flags |= kEntryComplete;
        s_set_ftime(install_state.output, copy->stamp, path, "flushram");
        s_close(&install_state.output, path, "flushram");
        if (wants_check(project, *copy)) {
            DosHandle check = s_open_file(path, kModeRead | kModeBinary, 0, "flushram");
            display_copy_progress(project, "Verifying: %s", path);
            check_file_crc(project, *copy, check, 1, path);
            s_close(&check, path, "flushram");
            if (copy->flags & kEntrySkipped) {
                remove_damaged_output(project, *copy, path);
                continue;
            }
        }
        record_written(*copy, path);
    }
    return 1;
}

void install(Project& project) {
    install_state.project = &project;
    check_space(project);
    bool library_open = false;
    for (DiskDef* disk = project.disks; disk; disk = disk->next) {
        for (FileEntry* library = disk->entries; library; library = library->next) {
            if ((library->flags & kEntryKindMask) != kEntryLibrary) continue;
            if (library_open) {
                close_input(library->name, "install 1");
                library_open = false;
            }
            copy_file(&project, disk, library);
            if (!library->members) continue;
            library_open = true;
            for (FileEntry* member = library->members; member; member = member->next) {
                if ((member->flags & kEntryKindMask) != kEntryMember || (member->flags & kEntrySkipped))
                    continue;
                if ((member->flags & kEntryExpand) && member->size2 > 0) {
                    write_pending();
                    open_in(project, disk, member, install_state.input);
                    display_copy_progress(project, "Decompressing: %s", member->name);
                    expand(project, disk, *member, install_state.input);
                } else {
                    if (copy_file(&project, disk, member) == kNoHandle) library_open = false;
                    write_pending();
                }
            }
        }
        if (library_open) {
            close_input("Current .RED file", "install 2");
            library_open = false;
        }
    }
    write_pending();
    display_copy_progress(project, nullptr);
    if (install_state.damaged_skipped > 0) {
        wputs(notice_box, "The installation is incomplete:");
        wputs(notice_box, "%d damaged file%s skipped and not installed.", install_state.damaged_skipped,
              install_state.damaged_skipped == 1 ? " was" : "s were");
        wputs(notice_box, nullptr);
        show_and_wait(notice_box);
    }
}

void set_install_input(DosHandle handle, uint32_t library_start) {
    install_state.input = handle;
    install_state.window_length = 0;
    install_state.library_start = library_start;
}

DosHandle install_input() {
    return install_state.input;
}

void install_forget() {
    install_state = InstallState{};
}
