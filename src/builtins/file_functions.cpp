// Copying, renaming, deleting, attributes and making directories.
#include "builtins/file_functions.h"

#include "builtins/builtin_args.h"
#include "files/dir_stack.h"
#include "files/file_ops.h"
#include "files/make_path.h"
#include "files/rel_abs.h"
#include "runtime/alloc.h"
#include "runtime/critical_error.h"
#include "script/arguments.h"
#include "script/expand_wild.h"
#include "ui/reports.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kFileEntries = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive; // 27h
constexpr uint8_t kAnyEntries = kFileEntries | kAttrDirectory;                             // 37h
constexpr size_t kPathSize = 260;

// Every entry a search for pattern finds: visit(full path, find record).
template <class Visit> void for_each_match(const char* pattern, uint8_t attrs, Visit visit) {
    DosFindRecord record{};
    char found[kPathSize];
    for (int e = EDirFind(true, pattern, &record, attrs, found); e == 0;
         e = EDirFind(false, pattern, &record, attrs, found)) {
        if (!visit(static_cast<const char*>(found), record)) break;
    }
    // The search ended with "no more files": nothing to report later.
    last_error_text(nullptr);
}

// A directory's own "." and "..": names of the directory and its parent, never entries to act on.
bool is_dot_entry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Through the last backslash, or the drive alone ("C:*.BAK").
size_t dir_part_length(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    if (slash) return static_cast<size_t>(slash + 1 - path);
    return (path[0] && path[1] == ':') ? 2 : 0;
}

// The name a found file gets from a wildcard pattern: the pattern's directory part, then its file part
// applied to the found name.
void name_by_pattern(const char* pattern, const char* found_name, char* out) {
    size_t dir = dir_part_length(pattern);
    char name[kPathSize];
    std::snprintf(name, sizeof name, "%s", found_name);
    expand_wild(pattern + dir, name, sizeof name);
    // A name cut at the buffer's end simply does not exist; DOS refuses it.
    if (std::snprintf(out, kPathSize, "%.*s%s", static_cast<int>(dir), pattern, name) >= int(kPathSize))
        out[kPathSize - 1] = 0;
}

// One change of the attribute text: the bit and whether it is set or cleared.
struct AttrChange {
    uint8_t bit;
    bool set;
};

uint8_t attr_bit(char letter) {
    switch (letter) {
    case 'R': return kAttrReadOnly;
    case 'H': return kAttrHidden;
    case 'S': return kAttrSystem;
    case 'A': return kAttrArchive;
    default: return 0;
    }
}

// Pairs of a letter and a sign ("R+h-"); anything else stops the run. The count of changes.
size_t read_attr_changes(const char* text, AttrChange* changes, size_t room) {
    size_t count = 0;
    for (const char* p = text; *p; p += 2) {
        char letter = static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 32 : *p);
        uint8_t bit = attr_bit(letter);
        if (!bit) syntax_unexpected("Letter in @FileAttr() 2nd parameter");
        if (p[1] != '+' && p[1] != '-')
            syntax_unexpected("Letter in @FileAttr() after '%c' in 2nd parameter", letter);
        if (count < room) changes[count++] = {bit, p[1] == '+'};
    }
    return count;
}

} // namespace

void b_copy(Project& project, DosHandle handle, Variable&) {
    char *source = nullptr, *target = nullptr;
    get_args(project, handle, {arg_text(source), arg_text(target)});
    upcase(source);
    upcase(target);
    size_t length = std::strlen(target);
    while (length > 0 && target[length - 1] == ' ') target[--length] = 0;

    const bool pattern = std::strpbrk(target + dir_part_length(target), "?*") != nullptr;
    const bool into_dir = !pattern && (is_drive_root(target) || is_directory(target));
    const bool has_separator = length > 0 && (target[length - 1] == '\\' || target[length - 1] == ':');
    for_each_match(source, kFileEntries, [&](const char* found, const DosFindRecord& record) {
        char out[kPathSize];
        if (pattern)
            name_by_pattern(target, record.name, out);
        else if (into_dir)
            std::snprintf(out, sizeof out, "%s%s%s", target, has_separator ? "" : "\\", record.name);
        else
            std::snprintf(out, sizeof out, "%s", target);
        // A file copied onto itself would be emptied before it is read.
        if (!same_entry(found, out)) s_copy(found, out);
        return true;
    });
    release_text(source);
    release_text(target);
}

void b_rename(Project& project, DosHandle handle, Variable&) {
    char *source = nullptr, *new_name = nullptr;
    get_args(project, handle, {arg_text(source), arg_text(new_name)});
    upcase(source);
    char pattern[kPathSize], base[kPathSize] = "";
    char* cwd = base;
    EGetCWD(&cwd, base, sizeof base, nullptr);
    std::snprintf(pattern, sizeof pattern, "%s", source);
    make_rel_abs(pattern, sizeof pattern, base);
    char source_dir[kPathSize];
    std::snprintf(source_dir, sizeof source_dir, "%.*s", static_cast<int>(dir_part_length(pattern)), pattern);

    upcase(new_name);
    if (new_name[0] && new_name[1] == ':')
        syntax_unexpected("Drive specified in second argument to @Rename()");

    for_each_match(pattern, kAnyEntries, [&](const char* found, const DosFindRecord& record) {
        if (is_dot_entry(record.name)) return true;
        char target[kPathSize];
        std::snprintf(target, sizeof target, "%s", record.name);
        expand_wild(new_name, target, sizeof target);
        make_rel_abs(target, sizeof target, source_dir);
        // An existing name is left alone; a refused rename is not reported either.
        if (!file_exists(target) && rename_file(found, target) != 0) last_error_text(nullptr);
        return true;
    });
    release_text(source);
    release_text(new_name);
}

void b_delete(Project& project, DosHandle handle, Variable& self) {
    char* files = get_upper_text(project, handle);
    for_each_match(files, kFileEntries, [&](const char* found, const DosFindRecord&) {
        // The result says it; no sentence is kept for a later message.
        self.int_value = delete_file(found) == 0 ? 0 : -1;
        last_error_text(nullptr);
        return true;
    });
    release_text(files);
}

void b_fileattr(Project& project, DosHandle handle, Variable& self) {
    char *files = nullptr, *changes = nullptr;
    get_args(project, handle, {arg_text(files), arg_optional(), arg_text(changes)});
    upcase(files);
    upcase(changes);
    AttrChange list[kPathSize];
    const bool changing = changes && *changes;
    const size_t count = changing ? read_attr_changes(changes, list, kPathSize) : 0;
    for_each_match(files, kAnyEntries, [&](const char* found, const DosFindRecord& record) {
        uint8_t attr = 0;
        if (get_file_attr(found, &attr) != 0) return true;
        if (!changing) {
            self.int_value = attr;
            return false;
        }
        if (is_dot_entry(record.name)) return true;
        for (size_t i = 0; i < count; ++i)
            attr = static_cast<uint8_t>(list[i].set ? attr | list[i].bit : attr & ~list[i].bit);
        set_file_attr(found, attr);
        return true;
    });
    release_text(files);
    release_text(changes);
}

void b_chmod(Project& project, DosHandle handle, Variable& self) {
    b_fileattr(project, handle, self);
}

void b_mkdir(Project& project, DosHandle handle, Variable& self) {
    char* directory = nullptr;
    get_args(project, handle, {arg_text(directory)});
    self.int_value = -1;
    const uint16_t flags = project.flags;
    project.flags |= kProjectTerse;
    ESaveCWD();

    if (!*directory) {
        self.int_value = 1;
    } else {
        char* path = nullptr;
        EMemCalloc(&path, 1, kPathSize, "f_mkdir()");
        std::snprintf(path, kPathSize, "%s", directory);
        upcase(path);
        size_t length = std::strlen(path);
        if (length > 1 && path[length - 1] == '\\') path[--length] = 0;
        // A relative name is made where it is looked for, in the current directory, not from the root.
        char cwd[kPathSize] = "";
        char* base = cwd;
        EGetCWD(&base, cwd, sizeof cwd, nullptr);
        make_rel_abs(path, kPathSize, cwd);
        const bool lettered = path[0] >= 'A' && path[0] <= 'Z' && path[1] == ':';
        const uint8_t drive = static_cast<uint8_t>(path[0] - 'A');
        if (lettered) select_drive(drive);
        if (!lettered || current_drive() != drive) {
            self.int_value = 2;
        } else if (is_drive_root(path)) {
            self.int_value = 0;
        } else if (!file_exists(path)) {
            make_path(path + 2, nullptr, nullptr, nullptr);
            self.int_value = is_directory(path) ? 0 : 3;
            last_error_text(nullptr);
        } else {
            self.int_value = is_directory(path) ? 0 : 4;
        }
        EMemFree(&path);
    }

    ERestoreCWD();
    project.flags = static_cast<uint16_t>((project.flags & ~kProjectTerse) | (flags & kProjectTerse));
    release_text(directory);
}
