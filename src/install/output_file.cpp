// Opening an output file: the member's overwrite rule, appending, and the directories that are missing.
#include "files/dir_stack.h"
#include "files/file_ops.h"
#include "files/make_path.h"
#include "install/install.h"
#include "install/install_record.h"
#include "install/install_state.h"
#include "runtime/alloc.h"
#include "runtime/critical_error.h"
#include "runtime/error_tables.h"
#include "script/keywords.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/window.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// A file or directory looked for and not found is no error to report later.
bool exists_quietly(const char* path) {
    const bool found = file_exists(path);
    // Fetching the text discards the failed lookup's error, so a later report shows only its own.
    last_error_text(nullptr);
    return found;
}

constexpr uint16_t kCreateMode = kModeWrite | kModeCreate | kModeTruncate | kModeBinary;
// Without truncation an existing file keeps its contents, which appending needs.
constexpr uint16_t kKeepMode = kModeWrite | kModeCreate | kModeBinary;
constexpr uint16_t kCreatePerm = kPermRead | kPermWrite;

// What make_path is making, for the progress line and the record: a component is made once the next
// one is noted or the whole path is done.
struct Making {
    Project* project;
    std::string path;    // "X:\\" and the path's components
    // Starts at 3, just behind "X:\", so the look back at the preceding character stays inside the
    // path.
    size_t cursor;       // in path, after the last component noted
    std::string pending; // the directory noted last, not yet recorded
};

// Finds the component's full path by searching from the cursor and accepting only a match bounded
// by backslashes or the path's end. With "X:\AB\B" and component "B", the hit inside "AB" at 4 is
// refused and the one at 6 taken. The directory noted before is recorded first, since moving on
// shows it was made; a component that isn't found leaves nothing pending.
void note_making(const char* component, void* context) {
    Making& m = *static_cast<Making*>(context);
    display_copy_progress(*m.project, "Making: %s", component);
    if (!m.pending.empty()) record_directory(m.pending.c_str());
    const size_t length = std::strlen(component);
    for (size_t at = m.path.find(component, m.cursor); at != std::string::npos;
         at = m.path.find(component, at + 1)) {
        const bool starts = m.path[at - 1] == '\\';
        const bool ends = at + length == m.path.size() || m.path[at + length] == '\\';
        if (starts && ends) {
            m.cursor = at + length;
            m.pending = m.path.substr(0, m.cursor);
            return;
        }
    }
    m.pending.clear();
}

// The flag on the entry keeps the decision after the return; the missing handle alone tells the
// caller not to write now.
DosHandle skip(Project& project, FileEntry& entry, const char* path) {
    display_copy_progress(project, "Skipping: %s", path);
    record_skipped(path, keyword_text(entry.overwrite));
    entry.flags |= kEntrySkipped;
    return kNoHandle;
}

// The existing file may be replaced: by the member's rule, or by the user's answer.
bool may_overwrite(const FileEntry& entry, const char* path) {
    // Only these two rules can keep the old file; any other value replaces it without a question.
    if (entry.overwrite == kTokNoOverwrite) return false;
    if (entry.overwrite != kTokAskOverwrite) return true;
    wputs(question_box, "The file \"%s\" already exists and is about", path);
    wputs(question_box, "to be overwritten.  Are you sure you want to overwrite this file?");
    wputs(question_box, nullptr);
    wputs(question_box, "Overwrite (Y/N)?");
    return ask_yes_no(question_box, "yes_no.overwrite") == 1;
}

// Creates the directories of the path, then the file, asking Retry or Abort while it cannot be made.
DosHandle create_with_path(Project& project, const char* path, uint16_t mode) {
    const char* slash = std::strrchr(path, '\\');
    // A drive and at least one directory below the root are required: "C:\A.TXT" is refused
    // because it leaves no directory to make. From "C:\APP\BIN\A.TXT" the eight characters
    // "\APP\BIN" are passed on.
    if (!(path[0] && path[1] == ':') || !slash || slash == path + 2)
        script_error("Unable to open output file: \"%s\"", path);
    char dir[200];
    size_t length = static_cast<size_t>(slash - (path + 2));
    if (length > sizeof dir - 1) length = sizeof dir - 1;
    std::memcpy(dir, path + 2, length);
    dir[length] = 0;
    // mkpath may change the current drive and directory, so the position is saved around it.
    ESaveCWD();
    mkpath(project, path[0], dir);
    ERestoreCWD();
    for (;;) {
        DosHandle handle = s_open_file(path, mode, kCreatePerm, nullptr);
        if (handle != kNoHandle) return handle;
        const char* text = last_error_text(nullptr);
        if (text) wputs(retry_box, "%s", text);
        wputs(retry_box, "Unable to open output file");
        wputs(retry_box, "Filename: %s", path);
        ask_retry_abort(retry_box);
    }
}

// Continues a file that must already exist; nothing is created here, and writing resumes at its
// end.
DosHandle reopen(const char* path) {
    if (!exists_quietly(path)) script_error("Unable to reopen output file: \"%s\"", path);
    DosHandle handle = s_open_file(path, kModeWrite | kModeAppend | kModeBinary, 0, nullptr);
    if (handle == kNoHandle) script_error("Unable to reopen output file: \"%s\"", path);
    s_seek(handle, 0, kSeekEnd, path, "reopening output file");
    return handle;
}

} // namespace

// Chooses between continuing, appending and creating. The path must be built first, as every
// branch reads it from the shared buffer. The overwrite rule is consulted only for a file that is
// neither appended to nor already partly written.
DosHandle s_open_out(Project& project, FileEntry& entry) {
    build_output_path(project, entry);
    const char* path = install_state.out_path2;
    const bool append = entry.flags & kEntryAppend;
    const bool expanded = entry.flags & kEntryExpand;
    // A file with bytes already written is continued, so a later part neither truncates it nor
    // asks again. A stored member that appends also needs an existing target, while a compressed
    // one may create it below.
    if (entry.written > 0 || (append && !expanded)) {
        DosHandle handle = reopen(path);
        if (append) display_copy_progress(project, "Appending: %s", path);
        return handle;
    }
    if (append) {
        display_copy_progress(project, "Appending: %s", path);
        DosHandle handle =
            exists_quietly(path) ? s_open_file(path, kKeepMode, kCreatePerm, nullptr) : kNoHandle;
        // Reached when the target is missing or would not open; in a newly created file the seek
        // to the end stays at 0.
        if (handle == kNoHandle) handle = create_with_path(project, path, kKeepMode);
        s_seek(handle, 0, kSeekEnd, path, "reopening output file");
        return handle;
    }
    if (exists_quietly(path)) {
        if (!may_overwrite(entry, path)) return skip(project, entry, path);
        display_copy_progress(project, "Writing: %s", path);
        delete_file(path);
    } else {
        display_copy_progress(project, "Writing: %s", path);
    }
    for (;;) {
        DosHandle handle = s_open_file(path, kCreateMode, kCreatePerm, nullptr);
        if (handle != kNoHandle) return handle;
        uint16_t flags = 0;
        const char* text = last_error_text(&flags);
        // An error not marked as retryable leaves the loop, and the directories are then made
        // before another attempt. They are thus created only after a direct open has failed.
        if (!(flags & kErrorRetry)) break;
        wputs(retry_box, "Unable to open file: %s.  If this file cannot be opened", path);
        wputs(retry_box, "then the installation process cannot continue.");
        if (text) {
            wputs(retry_box, nullptr);
            wputs(retry_box, "%s", text);
        }
        ask_retry_abort(retry_box);
    }
    return create_with_path(project, path, kCreateMode);
}

void mkpath(Project& project, int drive, const char* path) {
    // Accepts both forms: 2, 'c' and 'C' all give index 2.
    const int index = drive < 26 ? drive : std::toupper(drive) - 'A';
    if (current_drive() != index) select_drive(static_cast<uint8_t>(index));
    // The drive is read back because select_drive's own outcome isn't examined.
    if (current_drive() != index) {
        const char* text = last_error_text(nullptr);
        if (text) wputs(error_box, "%s", text);
        wputs(error_box, "Unable to change to drive: %c:", 'A' + index);
        wputs(error_box, nullptr);
        if (text)
            wputs(error_box, "%s", text);
        else
            wputs(error_box, nullptr);
        wait_for_esc(error_box);
        terminate_run(1);
    }
    char failed[200];
    // One leading backslash is dropped to avoid doubling it: index 2 with "\APP\BIN" gives
    // "C:\APP\BIN".
    Making making{&project, std::string(1, char('A' + index)) + ":\\" + (path[0] == '\\' ? path + 1 : path),
                  3, ""};
    int result = make_path(path, note_making, &making, failed);
    // The last directory has no successor to trigger its record, so it is recorded here, before
    // the error checks. If it could not be made it is left out; if it was made but could not be
    // entered, it still counts.
    if (result != kMakePathCannotMake && !making.pending.empty()) record_directory(making.pending.c_str());
    if (result == kMakePathCannotMake) script_error("Unable to make new directory\nDirectory: %s", failed);
    if (result == kMakePathCannotEnter)
        script_error("Unable to change to new directory\nDirectory: %s", failed);
}
