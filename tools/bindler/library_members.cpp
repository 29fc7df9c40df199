/*
 * Lists the members of a library from its record headers alone and answers lookups by exact name
 * or by wildcard. read_members steps from header to header by the stored size, without unpacking
 * any data. The two lookups return pointers into the list it made, so they hold only while that
 * LibraryMembers stays alive and unchanged.
 */
#include "library_members.h"

#include "codec/library_record.h"
#include "codec/name_match.h"

#include "dosform/dos_names.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace bindler {
namespace {

std::string record_name(const char* name) {
    std::string upper = dos_upper(name);
    if (!upper.empty() && upper.back() == '.') upper.pop_back();
    return upper;
}

bool plain_name(const std::string& name) {
    return name.find_first_of("\\/:") == std::string::npos;
}

} // namespace

LibraryMembers read_members(const std::string& path) {
    LibraryMembers lib;
    lib.path = path;
    lib.name = dos_upper(std::filesystem::path(path).filename().string());
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.good() && !in.eof()) {
        lib.error = std::strerror(errno);
        return lib;
    }
    size_t at = 0;
    while (at + kRecordHeaderSize <= bytes.size()) {
        if (check_record_header(bytes.data() + at) != RecordCheck::Ok) {
            // The members read before the damage stay in the list, so a caller can still use them
            // beside the error.
            lib.error = "a damaged record at byte " + std::to_string(at);
            break;
        }
        LibraryRecord r;
        decode_record_header(bytes.data() + at, r);
        const std::string name = record_name(r.name);
        // A part above 0 is added only to a member of the same name directly before it: parts of
        // 1000 and 400 bytes become one member of 1400.
        if (!lib.members.empty() && r.part > 0 && lib.members.back().name == name)
            lib.members.back().size += r.expanded_size;
        else
            lib.members.push_back({name, r.expanded_size});
        at += kRecordHeaderSize + r.stored_size;
    }
    return lib;
}

const Member* find_member(const LibraryMembers& lib, const std::string& name) {
    const std::string wanted = dos_upper(name);
    const Member* found = nullptr;
    for (const Member& m : lib.members)
        if (m.name == wanted) found = &m; // the last record of a name is the one installed
    return found;
}

std::vector<const Member*> wildcard_members(const LibraryMembers& lib, const std::string& pattern) {
    // Eight and three characters, each with room for a NUL.
    char pb[9], pe[4];
    split_83(dos_upper(pattern).c_str(), pb, pe);
    std::vector<const Member*> found;
    for (const Member& m : lib.members) {
        if (!plain_name(m.name)) continue;
        char nb[9], ne[4];
        split_83(m.name.c_str(), nb, ne);
        if (match_83(pb, pe, nb, ne)) found.push_back(&m);
    }
    return found;
}

} // namespace bindler
