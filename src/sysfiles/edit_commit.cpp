// Putting a new start-up file in place. The new text is complete and committed under the scratch name
// before any name changes; then the old file becomes the backup and the scratch file takes its name,
// two renames with nothing written between them. DOS has no rename that replaces a file, so between
// the two the start-up file is missing, never half-written: the backup holds the old text and the
// scratch file the new one, and a failed second rename puts the old file back.
#include "files/file_ops.h"
#include "runtime/critical_error.h"
#include "runtime/run_record.h"
#include "script/keywords.h"
#include "sysfiles/edit_state.h"
#include "ui/prompts.h"
#include "ui/window.h"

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

// The prototype file: an older one becomes the backup only when there is no backup yet, which may be
// the only copy of an earlier start-up file; otherwise the older prototype is replaced.
void settle_as_proto(EditState& s) {
    bool moved_old = false;
    if (file_exists(s.proto)) {
        if (!s.sample_files && !file_exists(s.backup)) {
            if (rename_file(s.proto, s.backup) != 0) return give_up(s, s.proto, s.backup);
            moved_old = true;
        } else if (delete_file(s.proto) != 0) {
            return give_up(s, s.scratch, s.proto);
        }
    }
    if (rename_file(s.scratch, s.proto) != 0) {
        if (moved_old) rename_file(s.backup, s.proto);
        return give_up(s, s.scratch, s.proto);
    }
    record_startup_change(s.proto, moved_old ? s.backup : nullptr);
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

void settle_as_file(EditState& s) {
    if (!file_exists(s.file)) {
        if (rename_file(s.scratch, s.file) != 0) return fall_back_to_proto(s, s.scratch, s.file);
        record_startup_change(s.file, nullptr);
        scratch_settled();
        return;
    }
    if (file_exists(s.backup) && delete_file(s.backup) != 0) return fall_back_to_proto(s, s.file, s.backup);
    if (rename_file(s.file, s.backup) != 0) return fall_back_to_proto(s, s.file, s.backup);
    if (rename_file(s.scratch, s.file) == 0) {
        record_startup_change(s.file, s.backup);
        scratch_settled();
        return;
    }
    uint16_t error = dos_last_error();
    if (rename_file(s.backup, s.file) == 0) {
        dos_set_last_error(error);
        return fall_back_to_proto(s, s.scratch, s.file);
    }
    // Both texts are whole under their own names; the user must choose.
    put_error_sentence(error_box);
    wputs(error_box, "%s could not be put in place.", s.file);
    wputs(error_box, "The original file is now %s,", s.backup);
    wputs(error_box, "and the new one is %s.", s.scratch);
    wputs(error_box, "Rename one of them to %s before you restart your computer.", s.file);
    wait_for_esc(error_box);
    scratch_settled();
    s.reported = true;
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
