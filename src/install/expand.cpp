// A compressed member goes from the input straight into its output file through the decompressor.
#include "files/file_ops.h"
#include "install/install.h"
#include "install/install_record.h"
#include "install/install_state.h"
#include "press/press.h"
#include "runtime/exit_hooks.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/window.h"

namespace {

void press_notice(const char* text) {
    script_notice("%s", text);
}
// Ends the run, since script_error does not return; damage that may be skipped comes back as the
// result of press instead.
void press_fatal(const char* text) {
    script_error("%s", text);
}

[[noreturn]] void refuse_split() {
    script_error("Split files are not allowed in the SFX version of w/PAKVERO");
}

void damaged_lines(int box, const FileEntry& entry, const char* path) {
    wputs(box, "The input file \"%s\" has been damaged.", entry.name);
    wputs(box, "Unable to create output file \"%s\".", path);
    wputs(box, nullptr);
}

} // namespace

void ask_skip_damaged_input(Project& project, FileEntry& entry, const char* path) {
    damaged_lines(question_box, entry, path);
    wputs(question_box, "You may either attempt to skip this file and to install the");
    wputs(question_box, "remaining files or abort the installation process.");
    wputs(question_box, nullptr);
    wputs(question_box, "Do you wish to skip this file (Y/N)?");
    if (!ask_yes_no_after_failure(question_box, "yes_no.skip_damaged")) terminate_run(1);
    display_copy_progress(project, "      Skipping: %s\n", entry.name);
    // The installation loop and flushram pass over entries with this mark, and expand reads it
    // after the CRC check to tell whether the file was refused.
    entry.flags |= kEntrySkipped;
    ++install_state.damaged_skipped;
    mark_run_failed();
}

void remove_damaged_output(Project& project, const FileEntry& entry, const char* path) {
    (void)entry;
    display_copy_progress(project, "      Removing: %s\n", path);
    // Callers close their handle on the file before they come here.
    delete_file(path);
}

// No stream at all cannot give a file of some size (the installation loop sends such a member here).
bool stored_size_fits(const FileEntry& entry) {
    // A compressed member with size 500 and size2 0 fails here, while an empty file with no stream
    // passes.
    if (entry.flags & kEntryExpand) return entry.size2 > 0 || entry.size == 0;
    return entry.size2 == entry.size;
}

void expand(Project& project, DiskDef* /*disk*/, FileEntry& entry, DosHandle input) {
    // Nothing joins the parts of a split member, so such a member is refused before any file is made.
    if (!(entry.flags2 & kEntry2RecordEnds)) refuse_split();
    build_output_path(project, entry);
    DosHandle output = s_open_out(project, entry);
    // Taken after s_open_out, as in flushram; it points into the phase's shared buffer, so another
    // build_output_path call would change the text under it.
    const char* path = install_state.out_path2;
    if (output == kNoHandle) {
        // The output is not to be written, so the input steps over the stored bytes, just as if
        // they had been read.
        s_seek(input, static_cast<int32_t>(entry.size2), kSeekCur, entry.name, "expand:skip");
        return;
    }
    // A seek by 0 moves nothing and returns the position of the member's data, needed below
    // because a failed press may stop anywhere in the stream.
    const int32_t start = s_seek(input, 0, kSeekCur, entry.name, "expand:querry fp");
    const int failed = press(kPressExpand, kPressLowMemory, input, output, nullptr, nullptr, press_notice,
                             press_fatal, nullptr, entry.size2, entry.size, nullptr, nullptr, 1, 1, 1);
    if (failed) {
        ask_skip_damaged_input(project, entry, path);
        // Reached only if the user chose to skip; the output must be closed before its partial
        // file is deleted.
        s_close(&output, path, "expand");
        remove_damaged_output(project, entry, path);
        record_skipped(path, "damaged in the library");
        // Counted from the saved start, not from where press stopped: data at 1000 with size2 300
        // leaves the input at 1300.
        s_seek(input, start + static_cast<int32_t>(entry.size2), kSeekSet, entry.name, "expand");
        return;
    }
    // The stamp is set through the open handle, so this has to come before the close.
    s_set_ftime(output, entry.stamp, path, "expand");
    s_close(&output, path, "expand");
    if (wants_check(project, entry)) {
        DosHandle check = s_open_file(path, kModeRead | kModeBinary, 0, "expand");
        display_copy_progress(project, "Verifying: %s", path);
        check_file_crc(project, entry, check, 1, path);
        s_close(&check, path, "expand 2");
        // check_file_crc gives its verdict through this flag, not a return value; a refused file
        // is deleted and never reaches record_written.
        if (entry.flags & kEntrySkipped) {
            remove_damaged_output(project, entry, path);
            return;
        }
    }
    record_written(entry, path);
}
