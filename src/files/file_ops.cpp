/*
 * Turns single DOS file calls into operations that can be tried again: a loop makes the call,
 * records its error with failed(), and either returns quietly or, given a caption, fills a box and
 * asks the user before going round. Questions about whether a path exists go through probe(), so
 * that a missing file leaves nothing behind for a later message. s_copy is built from these
 * operations and shares copy_drive with s_copy_handles_len, so that s_write can name the drive
 * that ran full. The calls on paths near the end work on bounded copies and return the DOS error
 * as a number.
 */
#include "files/file_ops.h"

#include "files/drive_table.h"
#include "runtime/alloc.h"
#include "runtime/critical_error.h"
#include "runtime/exit_hooks.h"
#include "runtime/fatal.h"
#include "ui/prompts.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>

namespace {

// The drive whose free space the disk-full message of a copy reports; a period when no copy runs.
char copy_drive = '.';

// Keeps the run time's record of the failure, so that the box can name it.
DosError failed(DosError error) {
    // Success leaves an earlier record standing; in this code only probe() and full_name() set it
    // back to zero.
    if (error != DosError::None) dos_set_last_error(static_cast<uint16_t>(error));
    return error;
}

// The sentence for the recorded DOS error, on a line of its own, when there is one.
void put_dos_error(int box) {
    const char* text = last_error_text(nullptr);
    if (text) wputs(box, "%s", text);
}

bool is_drive_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

char current_drive_letter() {
    return static_cast<char>('A' + dos_get_drive());
}

// For a probe, "not there" is an answer, not a failure: it leaves no error behind for the sentence of a
// later message about something else.
DosError probe(DosError error) {
    // Other errors, such as a drive that cannot be read, stay recorded although the caller may see
    // only "false".
    if (error == DosError::FileNotFound || error == DosError::PathNotFound || error == DosError::NoMoreFiles)
        dos_set_last_error(0);
    return error;
}

// A null or empty path is answered here, without asking DOS. record is meaningful only when the
// result is true.
bool find_any(const char* path, uint8_t attrs, DosFindRecord& record) {
    if (!path || !*path) return false;
    return probe(dos_find_first(path, attrs, record)) == DosError::None;
}

// Chooses the one DOS call that fits the mode flags. With s_copy's mode 0x8302 (create, truncate,
// read and write) a missing output is created with attr, and an existing one is emptied by the
// third branch.
DosError open_once(const char* path, uint16_t mode, uint16_t permission, DosHandle& handle) {
    uint8_t access = static_cast<uint8_t>(mode & kModeAccess);
    uint8_t attr = (permission & kPermWrite) ? 0 : kAttrReadOnly;
    uint8_t existing = 0;
    bool exists = probe(dos_get_attr(path, existing)) == DosError::None;
    DosError error;
    // This must come before the other cases: dos_create would empty a file that is already there,
    // while an exclusive open has to fail on it.
    if ((mode & kModeCreate) && (mode & kModeExclusive)) {
        error = dos_create_new(path, attr, handle);
    } else if ((mode & kModeCreate) && !exists) {
        error = dos_create(path, attr, handle);
    } else if (exists && (mode & kModeTruncate)) {
        // Creating over an existing file empties it. Its own attributes are passed on so that it
        // keeps them; the directory and volume bits cannot be given to a file and are masked out.
        error = dos_create(path, existing & ~(kAttrDirectory | kAttrVolume), handle);
    } else {
        // Also taken for a missing file without kModeCreate, so that DOS supplies the error.
        error = dos_open(path, access, handle);
    }
    if (error == DosError::None && (mode & kModeAppend)) {
        uint32_t end = 0;
        error = dos_seek(handle, 0, kSeekEnd, end);
        // The caller gets only the error, so a handle that cannot be moved to the end has to be
        // closed here or it would stay open. s_open_file records the seek's error afterwards,
        // whatever the close did.
        if (error != DosError::None) {
            dos_close(handle);
            handle = kNoHandle;
        }
    }
    return error;
}

// Formats with a single %s are fine: the unused second argument is ignored. Text past 599
// characters is cut.
[[noreturn]] void fatal_copy(const char* format, const char* a, const char* b = nullptr) {
    char text[600];
    std::snprintf(text, sizeof text, format, a, b);
    fatal_stop(text);
}

} // namespace

int s_read(DosHandle handle, void* buffer, uint16_t count, const char* caption) {
    for (;;) {
        uint16_t done = 0;
        DosError error = failed(dos_read(handle, buffer, count, done));
        if (error == DosError::None && done == count) return done;
        // Without a caption a short read is no failure: at the end of the file the result is
        // simply smaller than count, down to 0.
        if (!caption) return error == DosError::None ? done : -1;
        put_dos_error(retry_box);
        wputs(retry_box, "Unable to read file");
        ask_retry_abort(retry_box);
    }
}

int s_read_from(DosHandle handle, uint32_t at, void* buffer, uint16_t count, uint16_t need) {
    for (;;) {
        uint32_t now = 0;
        uint16_t done = 0;
        DosError error = failed(dos_seek(handle, static_cast<int32_t>(at), kSeekSet, now));
        if (error == DosError::None) error = failed(dos_read(handle, buffer, count, done));
        // With count 4096 and need 30, a file that has 100 bytes left gives 100, while one with 20
        // left brings up the question.
        if (error == DosError::None && done >= need) return done;
        put_dos_error(retry_box);
        wputs(retry_box, "Unable to read file");
        ask_retry_abort(retry_box);
    }
}

int s_write(char drive, const void* buffer, uint16_t count, DosHandle handle, const char* caption) {
    const uint8_t* next = static_cast<const uint8_t*>(buffer);
    uint16_t left = count;
    int total = 0;
    for (;;) {
        uint16_t done = 0;
        DosError error = dos_write(handle, next, left, done);
        if (error == DosError::None && done == left) return total + done;
        // A quiet short write returns its smaller count and records no error; only a refusal by
        // DOS is recorded and gives -1.
        if (!caption) return error == DosError::None ? total + done : (failed(error), -1);
        // With count 1000 and 600 bytes taken, total becomes 600 and left 400; if the retry writes
        // those 400, the result is 1000. An outright refusal leaves all three as they were, so the
        // same bytes are offered again.
        if (error == DosError::None) {
            // A short write is how DOS says the disk is full.
            total += done;
            next += done;
            left = static_cast<uint16_t>(left - done);
            error = DosError(39);
        }
        failed(error);
        // The sentence is copied before read_free_space puts its own questions to DOS, which could
        // replace the recorded error.
        char sentence[128] = "";
        if (const char* text = last_error_text(nullptr)) std::snprintf(sentence, sizeof sentence, "%s", text);
        // A copy started outside s_copy passes a period as its drive; free is then -1 and the
        // disk-full ending is not taken.
        int32_t free = is_drive_letter(drive) ? read_free_space(drive) : -1;
        if (sentence[0]) wputs(error_box, "%s", sentence);
        wputs(error_box, "Unable to write file");
        if (free >= 0 && free < 65536 && free < static_cast<int32_t>(count))
            stop_disk_full(drive, free, count);
        ask_retry_abort(error_box);
    }
}

// A free count of -1 (unknown) is shown as 0; converted to unsigned as it stands it would print as
// a huge number.
void stop_disk_full(char drive, int32_t free, uint32_t count) {
    wputs(error_box, "Drive %c: only has %lu bytes free, and this", upper(drive),
          static_cast<unsigned long>(free < 0 ? 0 : free));
    wputs(error_box, "installation program must write %lu bytes to continue.",
          static_cast<unsigned long>(count));
    wait_for_esc(error_box);
    set_exit_code(1);
    terminate_run(1);
}

int32_t s_seek(DosHandle handle, int32_t position, uint8_t whence, const char* file_name,
               const char* caption) {
    for (;;) {
        uint32_t now = 0;
        DosError error = failed(dos_seek(handle, position, whence, now));
        if (error == DosError::None) return static_cast<int32_t>(now);
        if (!caption) return -1;
        put_dos_error(retry_box);
        wputs(retry_box, "%s", caption);
        wputs(retry_box, "Unable to seek to proper file position: s_seek");
        // The position is printed unsigned, so a negative offset from the end shows as a large
        // number: -1 as 4294967295.
        wputs(retry_box, "Attempting to seek using fh: %d, position: %lu, mode: %d", int{handle},
              static_cast<unsigned long>(static_cast<uint32_t>(position)), int{whence});
        wputs(retry_box, "File: %s", file_name ? file_name : "");
        ask_retry_abort(retry_box);
    }
}

// On a quiet failure the handle keeps its value, so the caller can still tell that it was not
// closed.
int s_close(DosHandle* handle, const char* file_name, const char* caption) {
    for (;;) {
        DosError error = failed(dos_close(*handle));
        if (error == DosError::None) {
            *handle = kNoHandle;
            return 0;
        }
        if (!caption) return -1;
        put_dos_error(retry_box);
        wputs(retry_box, "Unable to close file: %s", file_name ? file_name : "");
        wputs(retry_box, "%s", caption);
        ask_retry_abort(retry_box);
    }
}

DosHandle s_open_file(const char* path, uint16_t mode, uint16_t permission, const char* caption) {
    char copy[260];
    // A null path becomes an empty one, and characters past 259 are dropped before DOS or the
    // message sees them.
    std::snprintf(copy, sizeof copy, "%s", path ? path : "");
    for (;;) {
        DosHandle handle = kNoHandle;
        DosError error = failed(open_once(copy, mode, permission, handle));
        if (error == DosError::None) return handle;
        if (!caption) return kNoHandle;
        put_dos_error(retry_box);
        wputs(retry_box, "Unable to open file: %s", copy);
        wputs(retry_box, "%s", caption);
        ask_retry_abort(retry_box);
    }
}

// The stamp has the layout s_get_ftime returns: 0x28216000 is split into date 0x2821 and time
// 0x6000.
int s_set_ftime(DosHandle handle, uint32_t stamp, const char* path, const char* caption) {
    for (;;) {
        DosError error = failed(
            dos_set_ftime(handle, static_cast<uint16_t>(stamp >> 16), static_cast<uint16_t>(stamp & 0xFFFF)));
        if (error == DosError::None) return 0;
        if (!caption) return -1;
        wputs(retry_box, "%s", caption);
        put_dos_error(retry_box);
        wputs(retry_box, "Unable to change time/date information");
        if (path) wputs(retry_box, "for file: %s", path);
        // Only the answer 2 tries again; any other answer that returns here gives up on the stamp
        // and lets the caller go on.
        if (ask_abort_retry_ignore(retry_box) != 2) return -1;
    }
}

// A file whose date and time words are both zero gives the same 0 as a failure.
uint32_t s_get_ftime(DosHandle handle) {
    uint16_t date = 0, time = 0;
    if (failed(dos_get_ftime(handle, date, time)) != DosError::None) return 0;
    return (uint32_t{date} << 16) | time;
}

// 0x37 lets the search match read-only, hidden, system, directory and archive entries, but not a
// volume label (0x08). The search takes wildcards, so a pattern is true as soon as one entry
// matches.
bool file_exists(const char* path) {
    DosFindRecord record{};
    return find_any(path, 0x37, record);
}

bool is_directory(const char* path) {
    DosFindRecord record{};
    return find_any(path, 0x37, record) && (record.attr & kAttrDirectory);
}

// 0x27 is the mask of file_exists without the directory bit (0x10), so a directory's name gives -1
// and not a size.
int32_t file_size(const char* path) {
    DosFindRecord record{};
    if (!find_any(path, 0x27, record)) return -1;
    return static_cast<int32_t>(record.size);
}

bool full_name(const char* path, char out[128]) {
    if (dos_truename(path ? path : "", out) == DosError::None) return true;
    // An unusable name is an answer here, so its error is not kept for a later message.
    dos_set_last_error(0);
    return false;
}

// Two paths that DOS cannot resolve are never equal, even when their texts are. The comparison is
// byte for byte and relies on DOS giving one spelling for one entry.
bool same_entry(const char* a, const char* b) {
    char full_a[128], full_b[128];
    return full_name(a, full_a) && full_name(b, full_b) && std::strcmp(full_a, full_b) == 0;
}

// Only a root such as "C:\" has a full name of three characters; the shortest directory, "C:\A",
// already has four.
bool is_drive_root(const char* path) {
    char full[128];
    return full_name(path, full) && std::strlen(full) == 3;
}

int EGetCWD(char** out, char* buffer, uint16_t size, const char* caption) {
    // A size of 0 leaves no room even for the closing zero, so it is refused before DOS is asked.
    if (size == 0) return 1;
    char dir[64];
    for (;;) {
        DosError error = failed(dos_getcwd(0, dir));
        if (error == DosError::None) break;
        if (!caption) return 1;
        put_dos_error(retry_box);
        wputs(retry_box, "%s", caption);
        ask_retry_abort(retry_box);
    }
    dir[63] = '\0';
    // A caller without a buffer must pass out: it is the only way to reach the block and free it
    // later.
    if (!buffer) EMemCalloc(&buffer, size, 1, "EGetCWD");
    // DOS gives the directory without drive and leading backslash, so both are put in front; in
    // the root dir is empty and the result is "C:\".
    std::snprintf(buffer, size, "%c:\\%s", current_drive_letter(), dir);
    if (out) *out = buffer;
    return 0;
}

int EDirFind(bool first, const char* pattern, DosFindRecord* record, uint8_t attrs, char* result_path) {
    if (!pattern || !*pattern) return 1;
    DosFindRecord local{};
    // The search works on a copy, so a failed call leaves the caller's record as it was. To
    // continue, record must be the one filled by the previous successful call.
    if (!first) local = *record;
    // Unlike a probe, this records the end of the search (no more files) as the last error too.
    DosError error = failed(first ? dos_find_first(pattern, attrs, local) : dos_find_next(local));
    if (error != DosError::None) return static_cast<int>(error);
    *record = local;
    if (result_path) {
        // The directory part: through the last separator, or the drive alone ("C:*.TXT").
        size_t dir_length = 0;
        // For "C:\A\*.TXT" dir_length ends as 5, so a found B.TXT becomes "C:\A\B.TXT". Continued
        // searches need the same pattern again, since the record holds only the bare name.
        for (size_t i = 0; pattern[i]; ++i)
            if (pattern[i] == '\\' || pattern[i] == '/') dir_length = i + 1;
        if (dir_length == 0 && is_drive_letter(pattern[0]) && pattern[1] == ':') dir_length = 2;
        char* work = nullptr;
        EMemCalloc(&work, 260, 1, "EDirFind()");
        // At most 246 directory characters, a 12-character DOS name and the closing zero make 259,
        // within the 260 bytes of work and of result_path.
        std::snprintf(work, 260, "%.*s%s", static_cast<int>(dir_length < 246 ? dir_length : 246), pattern,
                      local.name);
        std::memcpy(result_path, work, std::strlen(work) + 1);
        EMemFree(&work);
    }
    return 0;
}

int32_t s_copy_handles_len(DosHandle input, DosHandle output, int32_t length) {
    uint8_t* buffer = nullptr;
    uint16_t size = 0;
    EMemCallocLargest(&buffer, 512, 30000, &size, "s_copy_handles_len");
    // The start is needed both to count the length from here and to come back after the seek to
    // the end has moved the handle.
    int32_t start = s_seek(input, 0, kSeekCur, "unknown filename", "s_copy");
    if (length == -1) {
        int32_t end = s_seek(input, 0, kSeekEnd, "unknown filename", "s_copy");
        s_seek(input, start, kSeekSet, "unknown filename", "s_copy");
        length = end - start;
    }
    int32_t total = 0;
    // With a buffer of 30000 bytes, a length of 70000 goes in pieces of 30000, 30000 and 10000. A
    // length of zero or less copies nothing.
    while (total < length) {
        uint16_t piece = (length - total < size) ? static_cast<uint16_t>(length - total) : size;
        // Having a caption, s_read returns only with the full piece, so stale buffer contents are
        // never written.
        s_read(input, buffer, piece, "s_copy");
        s_write(copy_drive, buffer, piece, output, "s_copy");
        total += piece;
    }
    EMemFree(&buffer);
    return total;
}

int32_t s_copy(const char* input_path, const char* output_path) {
    if (!file_exists(input_path)) fatal_copy("s_copy: input file \"%s\" does not exist\n", input_path);
    DosHandle input = s_open_file(input_path, kModeRead | kModeBinary, 0, nullptr);
    if (input == kNoHandle)
        fatal_copy("s_copy: input file \"%s\" cannot be opened for copying\n", input_path);

    while (*output_path == ' ' || *output_path == '\t') ++output_path;
    // Set before the first write, after leading blanks are skipped, because s_write reads this
    // drive's free space when the disk fills. A path without a drive goes to the current one.
    copy_drive = (output_path[0] && output_path[1] == ':') ? upper(output_path[0]) : current_drive_letter();

    DosHandle output = s_open_file(output_path, kModeReadWrite | kModeBinary | kModeTruncate | kModeCreate,
                                   kPermRead | kPermWrite, nullptr);
    if (output == kNoHandle)
        fatal_copy("s_copy: Unable to open output file \"%s\" for copying\n", output_path);

    uint32_t stamp = s_get_ftime(input);
    int32_t copied = s_copy_handles_len(input, output, -1);
    // The stamp is set after the last write and before the close, since DOS would otherwise give
    // the written file the present time.
    if (stamp != 0)
        s_set_ftime(output, stamp, output_path, "s_copy");
    else
        fatal_copy("s_copy: Unable to read file date/time information: %s\n", input_path);
    if (copied == -1)
        fatal_copy("s_copy: Could not copy file \"%s\" to file \"%s\"\n", input_path, output_path);

    s_close(&input, input_path, "s_copy: input file");
    s_close(&output, output_path, "s_copy: output file");
    // From here on no copy runs, and later writes must not be charged to this drive.
    copy_drive = '.';
    return copied;
}

namespace {

// Holds a path for one DOS call: the temporary lives until the end of the full expression, so its
// text stays valid throughout the call. Null becomes an empty path.
struct PathCopy {
    char text[260];
    explicit PathCopy(const char* path) { std::snprintf(text, sizeof text, "%s", path ? path : ""); }
};

int code(DosError error) {
    return static_cast<int>(failed(error));
}

} // namespace

// attr may be null. It is written after a failure too, so the result has to be looked at first.
int get_file_attr(const char* path, uint8_t* attr) {
    uint8_t value = 0;
    int result = code(dos_get_attr(PathCopy(path).text, value));
    if (attr) *attr = value;
    return result;
}

int set_file_attr(const char* path, uint8_t attr) {
    return code(dos_set_attr(PathCopy(path).text, attr));
}

int rename_file(const char* from, const char* to) {
    return code(dos_rename(PathCopy(from).text, PathCopy(to).text));
}

int replace_file(const char* from, const char* to) {
    return code(dos_replace(PathCopy(from).text, PathCopy(to).text));
}

int delete_file(const char* path) {
    return code(dos_delete(PathCopy(path).text));
}

int make_dir(const char* path) {
    return code(dos_mkdir(PathCopy(path).text));
}

int remove_dir(const char* path) {
    return code(dos_rmdir(PathCopy(path).text));
}

// The error is recorded before fatal_stop is reached. DOS changes the directory of the drive named
// in the path but does not make that drive the current one.
int change_dir(const char* path, const char* caption) {
    int result = code(dos_chdir(PathCopy(path).text));
    if (result != 0 && caption) fatal_stop(caption);
    return result;
}

uint8_t current_drive() {
    return dos_get_drive();
}

void select_drive(uint8_t drive) {
    dos_select_drive(drive);
}

const char* env_lookup(const char* name) {
    char cut[300];
    std::snprintf(cut, sizeof cut, "%s", name ? name : "");
    return dos_getenv(cut);
}
