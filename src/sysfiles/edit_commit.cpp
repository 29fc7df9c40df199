// Putting a new start-up file in place. The new text is complete and committed under the scratch name
// before any name changes. A backup is made as a committed copy of the old file under a scratch name of
// its own, which then takes the backup's name in one step; only then does the new text take the file's
// name, in one step too. So the file holds its old text or its new one at every moment, and the backup,
// from the moment it changes, the old file.
#include "files/drive_table.h"
#include "files/file_ops.h"
#include "runtime/critical_error.h"
#include "runtime/run_record.h"
#include "script/keywords.h"
#include "sysfiles/edit_state.h"
#include "ui/prompts.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>

namespace {

void put_error_sentence(int box) {
    if (const char* text = last_error_text(nullptr)) wputs(box, "%s", text);
}

// The scratch file is given up: nothing of the edit reaches the disk.
void give_up(EditState& s, const char* from, const char* to) {
    put_error_sentence(notice_box);
    wputs(notice_box, "Unable to rename %s to %s", from, to);
    wputs(notice_box, "No changes have been made to %s.", s.file);
    show_and_wait(notice_box);
    delete_file(s.scratch);
    scratch_settled();
    s.reported = true;
}

// The attributes a file takes along when DOS renames it.
constexpr uint8_t kKeptAttrs = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// The old file's bytes, date and time under the backup's scratch name, committed; then that copy takes
// the backup's name, replacing an existing backup when replace_backup is set and otherwise only where
// there is none, and the old file's attributes, as a rename would have kept them. False with the DOS
// error kept when a step fails: the copy is gone again and the backup as it was.
bool make_backup(EditState& s, const char* old_file, bool replace_backup) {
    char copy[kEditPathSize];
    std::snprintf(copy, sizeof copy, "%s", s.backup);
    char* slash = std::strrchr(copy, '\\');
    std::snprintf(slash + 1, sizeof copy - size_t(slash + 1 - copy), "%s", s.names.backup_scratch);
    // A copy left by a run that was cut off holds nothing anybody needs.
    if (file_exists(copy)) dos_delete(copy);
    DosHandle in = kNoHandle, out = kNoHandle;
    DosError error = dos_open(old_file, kOpenRead, in);
    if (error == DosError::None) error = dos_create_new(copy, 0, out);
    if (out != kNoHandle) scratch_pending(kBackupCopy, copy, out);
    char buffer[4096];
    while (error == DosError::None) {
        uint16_t got = 0, put = 0;
        error = dos_read(in, buffer, sizeof buffer, got);
        if (error != DosError::None || got == 0) break;
        error = dos_write(out, buffer, got, put);
        if (error == DosError::None && put < got) error = DosError::InsufficientDiskSpace;
    }
    uint16_t date = 0, time = 0;
    if (error == DosError::None) error = dos_get_ftime(in, date, time);
    if (error == DosError::None) error = dos_set_ftime(out, date, time);
    if (error == DosError::None) error = dos_commit(out);
    if (in != kNoHandle) dos_close(in);
    if (out != kNoHandle) dos_close(out);
    scratch_closed(kBackupCopy);
    if (error == DosError::None)
        error = replace_backup ? dos_replace(copy, s.backup) : dos_rename(copy, s.backup);
    if (error != DosError::None && out != kNoHandle) dos_delete(copy);
    scratch_settled(kBackupCopy);
    // Marked only once it holds its name, so that the copy can always be deleted while it has none.
    uint8_t attr = 0;
    if (error == DosError::None && dos_get_attr(old_file, attr) == DosError::None && (attr & kKeptAttrs))
        dos_set_attr(s.backup, attr & kKeptAttrs);
    if (error == DosError::None) return true;
    dos_set_last_error(uint16_t(error));
    return false;
}

// The new text takes the name of an old file that a backup now holds. DOS renames a read-only file, so
// the old file's mark, which went to the backup with it, does not keep the new text out. 0 or the DOS
// error; when the replace fails, the old file is as it was, mark and all.
int replace_backed_up(const char* scratch, const char* old_file) {
    uint8_t attr = 0;
    const bool marked = get_file_attr(old_file, &attr) == 0 && (attr & kAttrReadOnly);
    if (marked && set_file_attr(old_file, attr & ~kAttrReadOnly) != 0) return dos_last_error();
    const int error = replace_file(scratch, old_file);
    if (error != 0 && marked) {
        set_file_attr(old_file, attr);
        dos_set_last_error(uint16_t(error));
    }
    return error;
}

// The prototype file: an older one becomes the backup only when there is no backup yet, which may be
// the only copy of an earlier start-up file; otherwise the older prototype is replaced.
void settle_as_proto(EditState& s) {
    bool made_backup = false;
    if (!s.sample_files && file_exists(s.proto) && !file_exists(s.backup)) {
        if (!make_backup(s, s.proto, false)) return give_up(s, s.proto, s.backup);
        made_backup = true;
    }
    if ((made_backup ? replace_backed_up(s.scratch, s.proto) : replace_file(s.scratch, s.proto)) != 0) {
        if (made_backup) { // the older prototype is still in place: its copy goes
            uint16_t error = dos_last_error();
            set_file_attr(s.backup, 0);
            delete_file(s.backup);
            dos_set_last_error(error);
        }
        return give_up(s, s.scratch, s.proto);
    }
    record_startup_change(s.proto, made_backup ? s.backup : nullptr);
    scratch_settled();
    s.mode = kTokDiskProto;
}

void fall_back_to_proto(EditState& s, const char* from, const char* to) {
    put_error_sentence(notice_box);
    wputs(notice_box, "Unable to rename %s to %s", from, to);
    wputs(notice_box, "PAKVERO will attempt to create a disk prototype file");
    show_and_wait(notice_box);
    settle_as_proto(s);
}

// An existing backup is replaced by the old file before the file is replaced by the new text; a failure
// at either step leaves the file as it was.
void settle_as_file(EditState& s) {
    bool had_file = file_exists(s.file);
    if (had_file && !make_backup(s, s.file, true)) return fall_back_to_proto(s, s.file, s.backup);
    if ((had_file ? replace_backed_up(s.scratch, s.file) : replace_file(s.scratch, s.file)) != 0)
        return fall_back_to_proto(s, s.scratch, s.file);
    record_startup_change(s.file, had_file ? s.backup : nullptr);
    scratch_settled();
}

} // namespace

void commit_edit(Project&, EditState& s) {
    if (s.in != kNoHandle) s_close(&s.in, s.names.backup, s.names.caption);
    if (s.out == kNoHandle) return;
    for (;;) {
        DosError error = dos_commit(s.out);
        if (error == DosError::None) break;
        dos_set_last_error(uint16_t(error));
        put_error_sentence(error_box);
        wputs(error_box, "Unable to write file");
        // The text waited in memory and the host has no room for it now: a full disk, where retrying
        // cannot help. The scratch file goes with the run; the old file stays.
        if (error == DosError::InsufficientDiskSpace) {
            uint32_t size = 0;
            dos_seek(s.out, 0, kSeekEnd, size);
            stop_disk_full(s.drive, read_free_space(s.drive), size);
        }
        ask_retry_abort(error_box);
    }
    s_close(&s.out, s.names.file, s.names.caption);
    scratch_closed();
    if (!s.changed) {
        // The file stays as it was, without a backup of itself.
        delete_file(s.scratch);
        scratch_settled();
        return;
    }
    if (s.replace_file)
        settle_as_file(s);
    else
        settle_as_proto(s);
}
