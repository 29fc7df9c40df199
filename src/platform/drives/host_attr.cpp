// DOS attributes and dates of host files: extended attribute or memory for the bits, modification time
// for the date.
#include "platform/drives/host_attr.h"

#include "dosform/dos_stamps.h"
#include "platform/dos/dos.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <sys/xattr.h>
#include <utility>

namespace {

constexpr const char* kXattr = "user.DOSATTRIB";
constexpr uint8_t kStoredBits = kAttrHidden | kAttrSystem | kAttrArchive;
bool g_force_memory = false;

std::map<std::pair<dev_t, ino_t>, uint8_t>& memory_attrs() {
    static std::map<std::pair<dev_t, ino_t>, uint8_t> attrs;
    return attrs;
}

// The descriptor as a path, so that O_PATH descriptors reach the xattr and chmod calls.
std::string fd_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

bool read_stored(const std::string& path, bool follow, const struct stat& st, uint8_t& bits) {
    auto it = memory_attrs().find({st.st_dev, st.st_ino});
    if (it != memory_attrs().end()) {
        bits = it->second;
        return true;
    }
    char value[16];
    if (g_force_memory) return false;
    ssize_t n = follow ? getxattr(path.c_str(), kXattr, value, sizeof value - 1)
                       : lgetxattr(path.c_str(), kXattr, value, sizeof value - 1);
    if (n <= 0) return false;
    value[n] = 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(value, &end, 16);
    if (end == value) return false;
    bits = static_cast<uint8_t>(v) & kStoredBits;
    return true;
}

uint8_t attr_from(bool stored, uint8_t bits, const struct stat& st) {
    const bool dir = S_ISDIR(st.st_mode);
    uint8_t attr = stored ? bits : dir ? 0 : kAttrArchive; // never backed up
    if (dir) attr |= kAttrDirectory;
    if (!(st.st_mode & S_IWUSR)) attr |= kAttrReadOnly;
    return attr;
}

} // namespace

uint8_t host_get_attr(int fd, const struct stat& st) {
    uint8_t bits = 0;
    const bool stored = read_stored(fd_path(fd), true, st, bits);
    return attr_from(stored, bits, st);
}

uint8_t host_get_attr_in(int dir_fd, const std::string& name, const struct stat& st) {
    uint8_t bits = 0;
    const bool stored = read_stored(fd_path(dir_fd) + "/" + name, false, st, bits);
    return attr_from(stored, bits, st);
}

bool host_set_attr(int fd, const struct stat& st, uint8_t attr) {
    std::string path = fd_path(fd);
    bool dir = S_ISDIR(st.st_mode);
    mode_t mode = st.st_mode & 07777;
    // DOS ignores read-only on directories; on the host it would lock the folder.
    mode_t wanted = dir                      ? mode
                    : (attr & kAttrReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                             : (mode | S_IWUSR);
    // Writing the extended attribute may need write permission: grant it first, take it last.
    if ((wanted & ~mode) && chmod(path.c_str(), wanted) != 0) return false;
    uint8_t bits = attr & kStoredBits;
    char value[8];
    std::snprintf(value, sizeof value, "0x%02X", bits);
    std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
    if (g_force_memory || memory_attrs().count(key) ||
        setxattr(path.c_str(), kXattr, value, std::strlen(value), 0) != 0)
        memory_attrs()[key] = bits; // no extended attributes here: keep them for the run
    if ((mode & ~wanted) && chmod(path.c_str(), wanted) != 0) return false;
    return true;
}

bool host_init_attr(int fd, const struct stat& st, uint8_t attr) {
    const bool as_read = (attr & (kStoredBits | kAttrReadOnly)) == kAttrArchive && (st.st_mode & S_IWUSR) &&
                         !S_ISDIR(st.st_mode);
    // An inode number handed on from a deleted file may still carry that file's remembered bits.
    if (as_read && !memory_attrs().count({st.st_dev, st.st_ino})) return true;
    return host_set_attr(fd, st, attr);
}

void host_dos_time(time_t when, uint16_t& date, uint16_t& time) {
    struct tm t {};
    localtime_r(&when, &t);
    dos_stamp_from_calendar(t, date, time);
}

time_t host_time_from_dos(uint16_t date, uint16_t time) {
    // The files of a library mostly share a few stamps, and each conversion has the C library look at
    // the zone file again: the last answer is kept for the next file of the same stamp.
    thread_local struct {
        bool known = false;
        uint16_t date = 0, time = 0;
        time_t when = 0;
    } last;
    if (last.known && last.date == date && last.time == time) return last.when;
    struct tm t = dos_stamp_to_calendar(date, time);
    const time_t when = mktime(&t);
    last = {true, date, time, when};
    return when;
}

void host_attr_reset() {
    memory_attrs().clear();
}

bool host_attr_in_memory() {
    return !memory_attrs().empty();
}

void host_attr_force_memory(bool on) {
    g_force_memory = on;
}
