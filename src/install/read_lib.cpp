// The library walk: records follow one another from where the script ended to the end of the file, with
// no index, so every record is read and matched by name against the declared members. A later record of
// a name overrides an earlier one; wildcard members turn into one entry per record they match.
#include "install/read_lib.h"

#include "codec/library_record.h"
#include "codec/name_match.h"
#include "files/file_ops.h"
#include "runtime/alloc.h"
#include "runtime/critical_error.h"
#include "script/variables.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/window.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

bool holds_wildcard(const char* name) {
    return name && (std::strchr(name, '*') || std::strchr(name, '?'));
}

// A record name with a drive or directory in it would lead a wildcard member out of its directory.
bool plain_file_name(const char* name) {
    return !std::strchr(name, '\\') && !std::strchr(name, '/') && !std::strchr(name, ':');
}

char* copy_text(const char* text, const char* tag) {
    char* copy = nullptr;
    EMemCalloc(&copy, 1, static_cast<uint16_t>(std::strlen(text) + 1), tag);
    std::memcpy(copy, text, std::strlen(text));
    return copy;
}

// The length of the directory part of a path, up to and including its last backslash (after "X:").
size_t directory_length(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    return slash ? static_cast<size_t>(slash - path + 1) : 0;
}

void take_record(FileEntry& entry, const LibraryRecord& record, uint32_t data_pos) {
    entry.stamp = static_cast<uint32_t>(record.date) << 16 | record.time;
    entry.size = record.expanded_size;
    entry.size2 = record.stored_size;
    entry.data_pos = data_pos;
    entry.crc = record.crc;
    entry.crc2 = record.stored_crc;
    entry.rec_type = static_cast<uint8_t>(record.method);
    entry.split = record.part;
    if (record.part_flags & kPartEndsMember)
        entry.flags2 |= kEntry2RecordEnds;
    else
        entry.flags2 &= static_cast<uint8_t>(~kEntry2RecordEnds);
    // A later stored record of the same name must not be expanded as the earlier compressed one was.
    if (record.method == kMethodCompressed)
        entry.flags |= kEntryExpand;
    else
        entry.flags &= static_cast<uint8_t>(~kEntryExpand);
}

// The entry a wildcard member makes for one matching record.
FileEntry* entry_from_wildcard(const FileEntry& wild, const LibraryRecord& record, const char* name,
                               uint32_t data_pos) {
    FileEntry* made = nullptr;
    EMemCalloc(&made, 1, sizeof(FileEntry), "s_openin");
    *made = wild;
    made->flags = static_cast<uint8_t>((wild.flags & ~kEntryKindMask) | kEntryMember);
    made->next = nullptr;
    take_record(*made, record, data_pos);
    made->name = copy_text(name, "s_openin 4");
    const char* out = wild.out_name;
    char built[300];
    if (out && (wild.flags & kEntryAbsolute) && out[0] && out[1] == ':') {
        const size_t dir = directory_length(out);
        std::snprintf(built, sizeof built, "%c:%.*s%s", out[0], static_cast<int>(dir > 2 ? dir - 2 : 0),
                      out + 2, name);
        made->out_name = copy_text(built, "s_open 6");
    } else if (out && directory_length(out) > 1) {
        std::snprintf(built, sizeof built, "%.*s%s", static_cast<int>(directory_length(out)), out, name);
        made->out_name = copy_text(built, "s_openin 5");
    } else {
        made->out_name = copy_text(name, "s_open_in 2");
    }
    return made;
}

// Reads the next header, asking Retry or Abort while none can be read.
void read_header(DosHandle handle, LibraryRecord& record) {
    while (h_read(handle, record, nullptr) != 0 || record.name[0] == 0) {
        const char* text = last_error_text(nullptr);
        if (text) wputs(retry_box, "%s", text);
        wputs(retry_box, "Unable to read compressed file header");
        ask_retry_abort(retry_box);
    }
}

[[noreturn]] void report_empty_library(const char* library) {
    wputs(error_box, "Library file has a length of 0");
    wputs(error_box, "Library name: %s", library);
    wait_for_esc(error_box);
    terminate_run(1);
}

[[noreturn]] void report_missing(const Project& project, const FileEntry& entry, const char* library) {
    const char drive = project.indrive_var ? static_cast<char>(project.indrive_var->char_value) : '?';
    wputs(error_box, "File expected but not found in library");
    wputs(error_box, nullptr);
    wputs(error_box, "File: %s", entry.name);
    wputs(error_box, "Library : %c:%s", drive, library);
    wait_for_esc(error_box);
    terminate_run(1);
}

// Matches one record against every member, making entries in front of the wildcard members it matches.
void match_record(FileEntry*& first, const LibraryRecord& record, const char* name, uint32_t data_pos) {
    char base[9], ext[4];
    split_83(name, base, ext);
    FileEntry* previous = nullptr;
    for (FileEntry* entry = first; entry; previous = entry, entry = entry->next) {
        if (entry->flags2 & kEntry2Wild) {
            if (!entry->name || !plain_file_name(name)) continue;
            char pattern_base[9], pattern_ext[4];
            split_83(entry->name, pattern_base, pattern_ext);
            if (!match_83(pattern_base, pattern_ext, base, ext)) continue;
            FileEntry* made = entry_from_wildcard(*entry, record, name, data_pos);
            made->next = entry;
            if (previous)
                previous->next = made;
            else
                first = made;
            previous = made;
        } else if (entry->name && same_name(entry->name, name)) {
            take_record(*entry, record, data_pos);
            if (!entry->out_name || !entry->out_name[0]) entry->out_name = copy_text(name, "s_open_in 3");
        }
    }
}

// Members named without wildcards, by their upper-case names: a record finds its members at once
// instead of comparing its name with every member's. Only for lists without wildcard members, whose
// entries made in front of them take part in the later records' matching.
struct MemberIndex {
    std::unordered_map<std::string, std::vector<FileEntry*>> by_name;
    bool usable = true;
};

std::string upper_name(const char* name) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

MemberIndex index_members(FileEntry* first) {
    MemberIndex index;
    for (FileEntry* entry = first; entry; entry = entry->next) {
        if (entry->flags2 & kEntry2Wild) {
            index.usable = false;
            return index;
        }
        if (entry->name) index.by_name[upper_name(entry->name)].push_back(entry);
    }
    return index;
}

void match_indexed(const MemberIndex& index, const LibraryRecord& record, const char* name,
                   uint32_t data_pos) {
    auto found = index.by_name.find(upper_name(name));
    if (found == index.by_name.end()) return;
    for (FileEntry* entry : found->second) {
        take_record(*entry, record, data_pos);
        if (!entry->out_name || !entry->out_name[0]) entry->out_name = copy_text(name, "s_open_in 3");
    }
}

} // namespace

FileEntry* read_lib(Project& project, FileEntry* first, DosHandle handle, const char* library,
                    const char* /*input*/) {
    const int32_t start = s_seek(handle, 0, kSeekCur, library, "read_lib 1");
    const int32_t length = s_seek(handle, 0, kSeekEnd, library, "read_lib 2");
    if (length <= 0) report_empty_library(library);
    s_seek(handle, start, kSeekSet, library, "read_lib 3");

    const MemberIndex index = index_members(first);
    LibraryRecord record;
    for (;;) {
        read_header(handle, record);
        if (record.method != kMethodStored && record.method != kMethodStoredToo &&
            record.method != kMethodCompressed)
            break;
        char name[14];
        std::memcpy(name, record.name, sizeof name);
        name[13] = 0;
        const size_t name_length = std::strlen(name);
        if (name_length > 0 && name[name_length - 1] == '.') name[name_length - 1] = 0;

        const int32_t data_pos = s_seek(handle, 0, kSeekCur, library, "read_lib 7");
        if (index.usable)
            match_indexed(index, record, name, static_cast<uint32_t>(data_pos));
        else
            match_record(first, record, name, static_cast<uint32_t>(data_pos));
        const uint64_t next = static_cast<uint64_t>(data_pos) + record.stored_size;
        if (next >= static_cast<uint64_t>(length)) break;
        s_seek(handle, static_cast<int32_t>(next), kSeekSet, library, "read_lib 9");
    }

    // The wildcard members themselves have done their work; the entries made from them stay.
    FileEntry* previous = nullptr;
    for (FileEntry* entry = first; entry;) {
        FileEntry* next = entry->next;
        if (holds_wildcard(entry->name)) {
            if (previous)
                previous->next = next;
            else
                first = next;
        } else {
            previous = entry;
        }
        entry = next;
    }

    for (FileEntry* entry = first; entry; entry = entry->next) {
        const uint8_t kind = entry->flags & kEntryKindMask;
        if (kind != kEntryLibrary && kind != kEntryMember) break;
        if (entry->data_pos == 0) report_missing(project, *entry, library);
    }
    return first;
}

DosHandle open_in(Project& project, DiskDef* disk, FileEntry* entry, DosHandle handle) {
    const uint8_t kind = entry->flags & kEntryKindMask;
    if (kind == kEntryKindMask) script_error("Diagnostic error: s_open_in, error 1");
    if (kind == kEntryLibrary) {
        FileEntry* old_first = entry->members;
        FileEntry* new_first = read_lib(project, old_first, handle, entry->name, entry->name);
        if (new_first != old_first) {
            FileEntry* owner = entry;
            for (FileEntry* e = disk ? disk->entries : nullptr; e; e = e->next) {
                if (e->members == old_first) {
                    owner = e;
                    break;
                }
            }
            owner->members = new_first;
        }
    } else if (kind == kEntryMember) {
        s_seek(handle, static_cast<int32_t>(entry->data_pos), kSeekSet, entry->name, "open_in 3");
    }
    return handle;
}
