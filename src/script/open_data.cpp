/*
 * Opens the program's own file and leaves it positioned where the script's header line is
 * expected. The path, working directory and drive live in open_data_state and outlast the call, so
 * a later call can reopen the same file without naming it. A path that still has the unjoined
 * name, or that cannot be opened, ends the run through a message box.
 */
#include "files/file_ops.h"
#include "runtime/alloc.h"
#include "runtime/critical_error.h"
#include "runtime/image_slots.h"
#include "script/reader.h"
#include "script/script_file.h"
#include "script/variables.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

OpenDataState open_data_state;

namespace {

OpenDataState& data_file = open_data_state;

[[noreturn]] void not_joined() {
    wputs(error_box, "Before you run the self-extracting version of PAKVERO.EXE");
    wputs(error_box, "you must combine PAKVERO.EXE PAKVERO.DAT and a library file");
    wputs(error_box, "using BINDLER.EXE");
    wputs(error_box, "%s", "");
    wait_for_esc(error_box);
    terminate_run(1);
}

// The name "12345678.EXE" that the plain executable carries until the joining tool renames it.
bool is_unjoined_name(const char* path) {
    size_t n = std::strlen(path);
    const size_t tail = std::strlen(kUnjoinedName) + std::strlen(kExeSuffix);
    if (n <= tail) return false;
    // Compares only the end of the path, with exact case: in "C:\12345678.EXE" the 12-character
    // tail starts at offset 3.
    return std::strncmp(path + n - tail, kUnjoinedName, std::strlen(kUnjoinedName)) == 0 &&
           std::strcmp(path + n - std::strlen(kExeSuffix), kExeSuffix) == 0;
}

[[noreturn]] void cannot_open(const char* path) {
    clear_window();
    if (const char* text = last_error_text(nullptr)) {
        int length = int(std::strlen(text));
        // Centres the text on an 80-column row: 20 characters start at column 30.
        write_at(1, (80 - length) / 2, text, 0xCF);
    }
    set_cursor(2, 12);
    wputs(0, "PAKVERO.EXE could not find the software you are installing.\n");
    set_cursor(4, 24);
    wputs(0, "Please select the INPUT disk drive:");
    set_cursor(16, 1);
    wputs(0, "\tThe INPUT disk drive is the disk drive (usually a floppy disk drive)\n");
    wputs(0, "\tcontaining the first disk of the software you are now installing.\n");
    wputs(error_box, self_missing_format, path[0]);
    wputs(error_box, "This self-extracting file requires that your DOS version");
    wputs(error_box, "be 3.0 or greater, or that the file be renamed to its");
    wputs(error_box, "%s", self_original_name);
    wait_for_esc(error_box);
    terminate_run(1);
}

} // namespace

DosHandle open_data(Project& project, const char* path) {
    script_reader.line_start = 1;
    // Both buffers are allocated on the first call and reused by later ones.
    if (!data_file.path) {
        EMemCalloc(&data_file.path, 1, kPathBufferSize, "open_data");
        EMemCalloc(&data_file.cwd, 1, kPathBufferSize, "open_data");
    }
    // After the first successful open, a null or identical path keeps the stored one, so a changed
    // working directory no longer matters.
    if (!data_file.opened_once || (path && std::strcmp(path, data_file.path) != 0)) {
        if (path) {
            std::snprintf(data_file.path, kPathBufferSize, "%s", path);
        } else {
            EGetCWD(&data_file.cwd, data_file.cwd, kPathBufferSize, "open_dat");
            size_t n = std::strlen(data_file.cwd);
            // A root directory such as "C:\" ends in a backslash; dropping it gives the format the
            // same shape as for "C:\DIR".
            if (n > 0 && data_file.cwd[n - 1] == '\\') data_file.cwd[n - 1] = 0;
            std::snprintf(data_file.path, kPathBufferSize, self_name_format, data_file.cwd);
        }
    }
    if (is_unjoined_name(data_file.path)) not_joined();

    DosHandle handle = kNoHandle;
    if (dos_open(data_file.path, kOpenRead, handle) != DosError::None) cannot_open(data_file.path);
    // Only the first successful open sets the drive and the input drive variable; opening another
    // path later leaves both alone.
    if (!data_file.opened_once) {
        data_file.drive = data_file.path[0];
        if (project.indrive_var) project.indrive_var->char_value = uint8_t(data_file.drive);
        data_file.opened_once = true;
    }

    uint32_t position = 0;
    long image_length = std::strtol(image_length_slot.digits, nullptr, 10);
    // Digits that do not form a number give offset 0, and a failed seek also falls back to the
    // start of the file.
    if (dos_seek(handle, int32_t(image_length), kSeekSet, position) != DosError::None)
        dos_seek(handle, 0, kSeekSet, position);

    set_var_text(*get_var(project, "@SCRIPTFILE"), data_file.path);
    return handle;
}
