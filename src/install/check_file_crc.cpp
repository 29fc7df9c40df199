// Reading an installed file back: its CRC against the one its library record gave.
#include "codec/crc.h"
#include "files/file_ops.h"
#include "install/install.h"
#include "install/install_state.h"
#include "press/updcrc.h"
#include "runtime/exit_hooks.h"
#include "runtime/run_buffers.h"
#include "ui/prompts.h"
#include "ui/window.h"

void check_file_crc(Project& project, FileEntry& entry, DosHandle handle, int /*output_side*/,
                    const char* path) {
    const int32_t start = s_seek(handle, 0, kSeekCur, path, "checking CRC 1");
    if (entry.size2 == 0 && entry.size == 0) return;
    const int32_t length = s_seek(handle, 0, kSeekEnd, path, "checking CRC 1");
    s_seek(handle, start, kSeekSet, path, "checking CRC 1");
    // An appended member is the end of its file.
    if (entry.flags & kEntryAppend) {
        s_seek(handle,
               length > static_cast<int32_t>(entry.size) ? length - static_cast<int32_t>(entry.size) : 0,
               kSeekSet, path, "checking CRC 1");
    }
    uint16_t crc = kCrcStart;
    uint16_t size = run_buffers.crc_work ? 4096 : 0;
    const int result = calc_crc(crc, handle, entry.size, size, run_buffers.crc_work);
    s_seek(handle, start, kSeekSet, path, "checking CRC 2");
    // A file shorter than the member is as damaged as one with the wrong bytes.
    if (result != 0 && result != 255) crc = static_cast<uint16_t>(entry.crc ^ 1);
    // So is a longer one: bytes the record does not know are no part of the good file.
    if (!(entry.flags & kEntryAppend) && length != static_cast<int32_t>(entry.size))
        crc = static_cast<uint16_t>(entry.crc ^ 1);
    if (crc == entry.crc) return;
    wputs(question_box, "File: %s", entry.name);
    wputs(question_box, nullptr);
    wputs(question_box, "has been damaged.  You may either skip this file and attempt");
    wputs(question_box, "to install the remaining files or abort the installation.");
    wputs(question_box, "A skipped file is removed; a file it replaced cannot come back.");
    wputs(question_box, nullptr);
    wputs(question_box, "Do you wish to skip this file (Y/N)?");
    if (!ask_yes_no_after_failure(question_box, "yes_no.skip_damaged")) terminate_run(1);
    entry.flags |= kEntrySkipped;
    ++install_state.damaged_skipped;
    mark_run_failed();
    display_copy_progress(project, "Skipping: %s", entry.name);
}
