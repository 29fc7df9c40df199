// Text files written and read a line at a time: @WRITE remembers its file between calls, @READLN its
// file, its position and the variable it reads into.
#include "builtins/builtin_args.h"
#include "builtins/file_functions.h"
#include "files/file_ops.h"
#include "runtime/alloc.h"
#include "runtime/critical_error.h"
#include "runtime/run_buffers.h"
#include "script/arguments.h"
#include "ui/reports.h"

#include <cstring>
#include <string>

namespace {

// What the two built-ins remember between calls. b_write touches just write_name, b_readln the
// other three, so writing and reading never disturb each other's place. No open handle is kept:
// each call opens its file anew and closes it at the end.
struct TextFileState {
    std::string write_name; // the file @WRITE used last; empty for none
    std::string read_name;  // the file @READLN reads; empty for none
    // Byte offset of the first byte not yet taken. It is also what b_readln returns while the end
    // has not been reached, so a script can hand it back later as the offset argument.
    int32_t read_position = 0;
    // Points at a variable found by find_var and does not own it, so it must be dropped by
    // forget_text_files before that variable goes away.
    Variable* read_target = nullptr; // an @QString variable
};

TextFileState& text_files() {
    static TextFileState state;
    return state;
}

constexpr uint8_t kEndOfFileMark = 0x1A;
constexpr int32_t kReadLimit = 32767; // files this long or longer are not read
constexpr size_t kReadNameMax = 259;

// Where appended text goes in a file that has an end-of-file mark: on the first 1Ah, else at the end.
int32_t append_position(DosHandle file) {
    uint8_t local[512];
    // Whichever buffer is used must hold 512 bytes, the size asked for in each read below.
    uint8_t* buffer = run_buffers.text_work ? run_buffers.text_work : local;
    int32_t offset = 0;
    for (;;) {
        int got = s_read(file, buffer, 512, nullptr);
        if (got <= 0) return offset;
        const void* mark = std::memchr(buffer, kEndOfFileMark, static_cast<size_t>(got));
        // The index within the block is added to the bytes of the blocks before it. With a mark at
        // byte 600, the first read gives 512 without a hit, the second finds it at index 88, and
        // 512 + 88 = 600.
        if (mark) return offset + static_cast<int32_t>(static_cast<const uint8_t*>(mark) - buffer);
        offset += got;
    }
}

// Chooses among three ways to open. A non-empty file in mode at, r+t or rt+ is updated in place,
// any other mode starting with a appends at the physical end, and everything else starts a new
// file. An r+t on an empty file therefore also ends in the last case. The mode must already be in
// lower case.
DosHandle open_for_writing(const char* path, const std::string& mode) {
    constexpr uint16_t kNew = kModeWrite | kModeCreate | kModeTruncate | kModeBinary;
    constexpr uint16_t kPerm = kPermRead | kPermWrite;
    const bool update = file_size(path) > 0 && (mode == "at" || mode == "r+t" || mode == "rt+");
    if (update) {
        DosHandle file = s_open_file(path, kModeReadWrite | kModeBinary, 0, "@Write()");
        // The scan has moved the file position, hence the seek back. Writing then begins on the
        // mark itself, so new text replaces it instead of landing behind it. Read access is needed
        // for the scan.
        s_seek(file, append_position(file), kSeekSet, path, "@Write()");
        return file;
    }
    if (mode[0] == 'a')
        return s_open_file(path, kModeWrite | kModeAppend | kModeCreate | kModeBinary, kPerm, "@Write()");
    delete_file(path);
    last_error_text(nullptr);
    return s_open_file(path, kNew, kPerm, "@Write()");
}

// The drive whose free space the disk-full message reports: the file's own.
char drive_of(const char* path) {
    // C:\A.TXT gives C; a path without a drive letter gives the current drive, where 2 becomes C.
    return (path[0] && path[1] == ':') ? path[0] : static_cast<char>('A' + current_drive());
}

} // namespace

void b_write(Project& project, DosHandle handle, Variable&) {
    char *file = nullptr, *mode = nullptr, *text = nullptr;
    get_args(project, handle, {arg_optional(), arg_text(file), arg_text(mode), arg_text(text)});
    TextFileState& state = text_files();
    // The code below reads text unchecked, so it counts on script_error not returning.
    if (!text) script_error("Did not specify 3rd parameter to @Write()");
    // A missing or empty name keeps the file of the previous call.
    if (file && *file) {
        upcase(file);
        state.write_name = file;
    }
    if (state.write_name.empty()) script_error("No filename specified for @Write() command");
    std::string how = mode ? mode : "at";
    for (char& c : how) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (how.empty()) how = "at";
    const char* path = state.write_name.c_str();

    DosHandle out = open_for_writing(path, how);
    // Empty text writes nothing, but the file has been opened by now, so a mode such as wt still
    // leaves a new, empty file.
    if (*text) {
        const bool text_mode = how.find('t') != std::string::npos;
        char* bytes = text;
        size_t length = std::strlen(text);
        char* copy = nullptr;
        if (text_mode) {
            size_t feeds = 0;
            for (const char* p = text; *p; ++p) feeds += *p == '\n';
            // One extra byte for each line feed and one for the terminator: A\nB\n has 4
            // characters and 2 feeds, so 7 bytes are taken and 6 written.
            EMemCalloc(&copy, 1, static_cast<uint16_t>(length + feeds + 1), "@Write()");
            size_t at = 0;
            for (const char* p = text; *p; ++p) {
                if (*p == '\n') copy[at++] = '\r';
                copy[at++] = *p;
            }
            bytes = copy;
            length = at;
        }
        s_write(drive_of(path), bytes, static_cast<uint16_t>(length), out, "@Write: Could not write to file");
        if (copy) EMemFree(&copy);
    }
    s_close(&out, path, "@Write");
    release_text(file);
    release_text(mode);
    release_text(text);
}

// Reads one line from the remembered position into the remembered variable. File, variable and
// offset may each be left out to go on as before, but a call that names a file must name the
// variable too, because the old target is dropped.
void b_readln(Project& project, DosHandle handle, Variable& self) {
    char *file = nullptr, *name = nullptr;
    uint16_t length_word = 255;
    int32_t offset = -1;
    get_args(project, handle,
             {arg_optional(), arg_text(file), arg_text(name), arg_word(length_word), arg_long(offset)});
    TextFileState& state = text_files();
    const int length = static_cast<int16_t>(length_word);

    // Minus one stands for no offset given. The block below sets the position to 0, so an offset
    // takes effect just in calls that name no file.
    if (offset != -1) state.read_position = offset;
    if (file && *file) {
        // A call that names a file starts at its beginning.
        upcase(file);
        state.read_target = nullptr;
        state.read_position = 0;
        state.read_name = file;
    }
    release_text(file);
    if (state.read_name.empty()) script_error("No filename specified for @ReadLn() command");
    if (name && *name) {
        upcase(name);
        Variable* var = find_var(name);
        // Only a variable of the script's own can take the line.
        bool usable = var && var->type == kVarQString && !(var->flags & (kVarFunction | kVarReadOnly));
        // An unusable variable also clears the earlier target, so the call ends in the error below
        // rather than filling the old variable.
        state.read_target = usable ? var : nullptr;
        if (usable) set_var_text(*var, "");
    }
    release_text(name);
    if (!state.read_target) syntax_expected("A @QString variable");

    const char* path = state.read_name.c_str();
    const int32_t size = file_size(path);
    if (size < 0 || size >= kReadLimit) {
        last_error_text(nullptr);
        self.int_value = -1;
        return;
    }
    char* line = nullptr;
    EMemCalloc(&line, 1, static_cast<uint16_t>((length > 0 ? length : 0) + 1), "@ReadLine");
    if (state.read_name.size() > kReadNameMax) script_error("Internal error in @ReadLn() filename too long");
    DosHandle in = s_open_file(path, kModeRead | kModeBinary, 0, nullptr);
    if (in == kNoHandle) script_error("%s Could open file %s ", self.name, path);
    if (s_seek(in, state.read_position, kSeekSet, path, nullptr) < 0)
        script_error("Error in fseek() on file %s \n %s", path, self.name);

    bool end = false;
    int stored = 0;
    int32_t& position = state.read_position;
    // For AB\r\nC the first call stores AB and returns 4. The second stores C, meets the end and
    // returns -1, so -1 can come with text in the variable. A length of 0 or less skips the loop
    // and stores an empty text.
    while (length > 0) {
        if (position >= size) {
            end = true;
            break;
        }
        // Tested before a byte is taken, so the rest of an overlong line is left for the next
        // call.
        if (stored >= length) break;
        uint8_t c = 0;
        if (s_read(in, &c, 1, nullptr) != 1) {
            end = true;
            break;
        }
        ++position;
        if (c == '\r' || c == '\n') {
            // CR LF, LF CR, CR CR and LF LF each end one line.
            uint8_t next = 0;
            // A byte that is no line end is not counted. The next call seeks to position and reads
            // it again, so nothing is lost.
            if (s_read(in, &next, 1, nullptr) == 1 && (next == '\r' || next == '\n')) ++position;
            break;
        }
        line[stored++] = static_cast<char>(c);
    }
    line[stored] = 0;
    set_var_text(*state.read_target, line);
    EMemFree(&line);
    s_close(&in, path, nullptr);
    last_error_text(nullptr);
    self.int_value = end ? -1 : position;
}

void forget_text_files() {
    text_files() = TextFileState{};
}
