// The members of a library as the installer looks them up: by name without regard to case, one
// trailing period of a record's name dropped, a later record of a name over an earlier one, and
// wildcards matched by the 8.3 rule against plain names only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bindler {

struct Member {
    std::string name;  // upper case, without a trailing period
    uint64_t size = 0; // installed bytes, the parts of a split member together
};

struct LibraryMembers {
    std::string path;
    std::string name; // the file name in upper case, as @BeginLib names it
    std::vector<Member> members;
    std::string error; // why the library was read only in part; empty when whole
};

LibraryMembers read_members(const std::string& path);

// The member an explicit @File name installs, null when none.
const Member* find_member(const LibraryMembers& lib, const std::string& name);
// The members a wildcard installs: the installer makes an entry for each record it matches.
std::vector<const Member*> wildcard_members(const LibraryMembers& lib, const std::string& pattern);

} // namespace bindler
