// The library walk: records follow one another from where the script ended to the end of the file, with
// no index, so every record is read and matched by name against the declared members. A later record of
// a name overrides an earlier one; wildcard members turn into one entry per record they match.
#include "install/read_lib.h"

#include "codec/library_record.h"
#include "codec/name_match.h"
#include "files/file_ops.h"
#include "press/h_read.h"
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

std::string upper_name(const char* name) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The 8.3 form a plain pattern matches exactly: base and extension cut to 8 and 3, in upper case.
std::string key_83(const char* base, const char* ext) {
    return upper_name(base) + "." + upper_name(ext);
}

// The member list as the walk matches records against it, so that a record costs a few lookups however
// many members there are. Members named plainly are found by their upper-case name. An entry made from
// a wildcard member keeps the wildcard mark and so takes a later record of its own name; its name being
// plain, that is an exact match of the 8.3 form. Only names that really hold "*" or "?" are tried in
// turn, split once. Each entry's predecessor is kept so that a made entry goes in just before its source.
class MemberMatcher {
  public:
    explicit MemberMatcher(FileEntry* first) : first_(first) {
        FileEntry* previous = nullptr;
        for (FileEntry* entry = first; entry; previous = entry, entry = entry->next) {
            before_[entry] = previous;
            add(entry);
        }
    }

    FileEntry* first() const { return first_; }

    void match(const LibraryRecord& record, const char* name, uint32_t data_pos) {
        if (auto found = by_name_.find(upper_name(name)); found != by_name_.end())
            for (FileEntry* entry : found->second) {
                take_record(*entry, record, data_pos);
                if (!entry->out_name || !entry->out_name[0]) entry->out_name = copy_text(name, "s_open_in 3");
            }
        if (!plain_file_name(name)) return;
        char base[9], ext[4];
        split_83(name, base, ext);
        // The sources are all found first: an entry made for this record takes no part in its matching.
        std::vector<FileEntry*> sources;
        for (const Pattern& pattern : patterns_)
            if (match_83(pattern.base, pattern.ext, base, ext)) sources.push_back(pattern.entry);
        if (auto found = by_key_.find(key_83(base, ext)); found != by_key_.end())
            sources.insert(sources.end(), found->second.begin(), found->second.end());
        for (FileEntry* source : sources) {
            FileEntry* made = entry_from_wildcard(*source, record, name, data_pos);
            link_before(made, source);
            add(made);
        }
    }

  private:
    struct Pattern {
        FileEntry* entry;
        char base[9], ext[4];
    };

    void add(FileEntry* entry) {
        if (!entry->name) return;
        if (!(entry->flags2 & kEntry2Wild)) {
            by_name_[upper_name(entry->name)].push_back(entry);
        } else if (holds_wildcard(entry->name)) {
            Pattern pattern{entry, {}, {}};
            split_83(entry->name, pattern.base, pattern.ext);
            patterns_.push_back(pattern);
        } else {
            char base[9], ext[4];
            split_83(entry->name, base, ext);
            by_key_[key_83(base, ext)].push_back(entry);
        }
    }

    void link_before(FileEntry* made, FileEntry* source) {
        FileEntry* previous = before_[source];
        made->next = source;
        if (previous)
            previous->next = made;
        else
            first_ = made;
        before_[made] = previous;
        before_[source] = made;
    }

    FileEntry* first_;
    std::unordered_map<std::string, std::vector<FileEntry*>> by_name_, by_key_;
    std::vector<Pattern> patterns_;
    std::unordered_map<FileEntry*, FileEntry*> before_;
};

// The library as the walk reads it: one read fills the window, and the headers that lie in it are taken
// from it, so that small members cost no read or seek of their own. A member larger than the window is
// stepped over with one seek.
struct HeaderWindow {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kWindow);
    int64_t start = 0;
    size_t length = 0;
    bool moved = false; // the handle stands elsewhere than at the header being read

    static constexpr uint16_t kWindow = 32768;

    bool parse(DosHandle handle, int64_t at, const char* library, LibraryRecord& record) {
        if (at < start ||
            at + static_cast<int64_t>(kRecordHeaderSize) > start + static_cast<int64_t>(length)) {
            if (moved) s_seek(handle, static_cast<int32_t>(at), kSeekSet, library, "read_lib 9");
            const int got = s_read(handle, bytes.data(), kWindow, nullptr);
            moved = true;
            start = at;
            length = got > 0 ? static_cast<size_t>(got) : 0;
            if (length < kRecordHeaderSize) return false;
        }
        return h_parse(bytes.data() + (at - start), record) == 0 && record.name[0] != 0;
    }
};

} // namespace

FileEntry* read_lib(Project& project, FileEntry* first, DosHandle handle, const char* library,
                    const char* /*input*/) {
    const int32_t start = s_seek(handle, 0, kSeekCur, library, "read_lib 1");
    const int32_t length = s_seek(handle, 0, kSeekEnd, library, "read_lib 2");
    if (length <= 0) report_empty_library(library);
    s_seek(handle, start, kSeekSet, library, "read_lib 3");

    MemberMatcher members(first);
    HeaderWindow window;
    LibraryRecord record;
    for (int64_t at = start;;) {
        int32_t data_pos = 0;
        if (window.parse(handle, at, library, record)) {
            data_pos = static_cast<int32_t>(at + kRecordHeaderSize);
        } else {
            // Read from the handle, with the messages and the Retry of a header that cannot be read.
            if (window.moved) s_seek(handle, static_cast<int32_t>(at), kSeekSet, library, "read_lib 9");
            read_header(handle, record);
            data_pos = s_seek(handle, 0, kSeekCur, library, "read_lib 7");
        }
        if (record.method != kMethodStored && record.method != kMethodStoredToo &&
            record.method != kMethodCompressed)
            break;
        char name[14];
        std::memcpy(name, record.name, sizeof name);
        name[13] = 0;
        const size_t name_length = std::strlen(name);
        if (name_length > 0 && name[name_length - 1] == '.') name[name_length - 1] = 0;

        members.match(record, name, static_cast<uint32_t>(data_pos));
        const uint64_t next = static_cast<uint64_t>(data_pos) + record.stored_size;
        if (next >= static_cast<uint64_t>(length)) break;
        at = static_cast<int64_t>(next);
    }

    // The wildcard members themselves have done their work; the entries made from them stay.
    first = members.first();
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
