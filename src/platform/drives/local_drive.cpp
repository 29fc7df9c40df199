// The drive on a host folder: lookups, listings, creating, renaming and removing, all confined to the
// folder.
#include "platform/drives/local_drive.h"

#include "platform/dos/dos_name.h"
#include "platform/dos/dos_state.h"
#include "platform/drives/host_attr.h"
#include "platform/drives/host_beneath.h"
#include "platform/drives/write_behind.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

std::string join(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

// The host names of a directory, sorted, "." and ".." left out.
bool read_names(int root_fd, const std::string& rel, std::vector<std::string>& names) {
    int fd = beneath_open(root_fd, rel, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    while (dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

struct Fd {
    int fd;
    bool owned = true; // false: the name cache's, borrowed
    explicit Fd(int f) : fd(f) {}
    explicit Fd(std::pair<int, bool> borrowed) : fd(borrowed.first), owned(borrowed.second) {}
    ~Fd() {
        if (fd >= 0 && owned) close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

} // namespace

LocalDrive::LocalDrive(const DriveProfile& p) : Drive(p) {
    if (!p.host_dir.empty()) root_fd_ = ::open(p.host_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root_fd_ >= 0) writer_ = std::make_unique<WriteBehind>(root_fd_);
    names_ = std::make_unique<NameCache>(root_fd_);
    free_ = p.free;
    if (free_ < 0 && p.capacity >= 0) {
        uint64_t total = 0, free = 0;
        space(total, free);
        free_ = static_cast<int64_t>(free);
    }
}

LocalDrive::~LocalDrive() {
    writer_.reset(); // everything written before the root goes
    names_.reset();
    if (root_fd_ >= 0) close(root_fd_);
}

bool LocalDrive::stat_rel(const std::string& rel, struct stat& st) {
    Fd fd(beneath_open(root_fd_, rel, O_PATH));
    return fd.fd >= 0 && fstat(fd.fd, &st) == 0;
}

// The upper-case spelling wins when the host has several spellings of one DOS name.
bool LocalDrive::lookup(const std::string& dir_rel, const std::string& name, std::string& host,
                        struct stat& st, bool* direct, bool kind_only) {
    if (dir_rel.empty() && !profile().alias_dos.empty() && name == profile().alias_dos) {
        host = profile().alias_host;
        return stat_rel(host, st);
    }
    if (const NameCache::Dir* dir = names_->dir(dir_rel)) {
        auto it = dir->names.find(name);
        if (it == dir->names.end()) return false;
        for (const std::string& candidate : it->second) {
            // A directory that the cache knows.
            if (kind_only && names_->cached(join(dir_rel, candidate))) {
                st = {};
                st.st_mode = S_IFDIR | 0777;
                host = candidate;
                return true;
            }
            if (stat_in(*dir, dir_rel, candidate, st, direct)) {
                host = candidate;
                return true;
            }
        }
        return false;
    }
    if (stat_rel(join(dir_rel, name), st)) {
        host = name;
        return true;
    }
    std::vector<std::string> names;
    if (!read_names(root_fd_, dir_rel, names)) return false;
    for (const std::string& candidate : names) {
        std::string dos;
        if (dos_name_from_host(candidate, dos) && dos == name && stat_rel(join(dir_rel, candidate), st)) {
            host = candidate;
            return true;
        }
    }
    return false;
}

// The entry host of a cached directory, read without a walk from the root; a link is followed by
// beneath_open as before. direct: no link was followed.
bool LocalDrive::stat_in(const NameCache::Dir& dir, const std::string& dir_rel, const std::string& host,
                         struct stat& st, bool* direct) {
    if (fstatat(dir.fd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const bool link = S_ISLNK(st.st_mode);
    if (direct) *direct = !link;
    return !link || stat_rel(join(dir_rel, host), st);
}

// A directory on the way, whose host path is then appended to dir; a cached one needs no question to
// the host.
bool LocalDrive::descend(std::string& dir, const std::string& name) {
    struct stat st {};
    const bool alias = dir.empty() && !profile().alias_dos.empty() && name == profile().alias_dos;
    const NameCache::Dir* cached = alias ? nullptr : names_->dir(dir);
    auto enter = [&dir](const std::string& host) {
        if (!dir.empty()) dir += '/';
        dir += host;
    };
    if (!cached) {
        std::string host;
        if (!lookup(dir, name, host, st) || !S_ISDIR(st.st_mode)) return false;
        enter(host);
        return true;
    }
    auto it = cached->names.find(name);
    if (it == cached->names.end()) return false;
    const size_t parent = dir.size();
    for (const std::string& candidate : it->second) {
        enter(candidate);
        if (names_->cached(dir)) return true;
        dir.resize(parent);
        if (stat_in(*cached, dir, candidate, st)) {
            if (!S_ISDIR(st.st_mode)) return false;
            enter(candidate);
            return true;
        }
    }
    return false;
}

DosError LocalDrive::locate(const std::string& path, Place& place, Need need) {
    DosError e = walk(path, place, need);
    // Another drive on the same host files may have the entry still queued.
    if (!shares_.empty() && (e == DosError::PathNotFound || (e == DosError::None && !place.exists)) &&
        std::any_of(shares_.begin(), shares_.end(),
                    [](LocalDrive* d) { return d->writer_ && d->writer_->busy(); })) {
        if (!settle(true)) return DosError::FailedCritical;
        e = walk(path, place, need);
    }
    return e;
}

DosError LocalDrive::walk(const std::string& path, Place& place, Need need) {
    place = Place{};
    if (root_fd_ < 0) return DosError::PathNotFound;
    // A file written behind is seen through the host once it is there.
    if (!open_later_.empty()) {
        auto open = open_later_.find(path);
        if (open != open_later_.end()) make_now(*open->second);
    }
    if ((!queued_.empty() && queued_.count(path)) || writer_->failed())
        if (!settle()) return DosError::FailedCritical;
    names_->sync();
    if (path.size() <= 1) {
        place.is_root = place.exists = true;
        return fstat(root_fd_, &place.st) == 0 ? DosError::None : DosError::PathNotFound;
    }
    // path is "\NAME" or "\DIR\...\NAME": the directories on the way, then the last name.
    // A trailing '\\' adds no name.
    const std::string_view names(path.data(), path.back() == '\\' ? path.size() - 1 : path.size());
    std::string dir, part;
    dir.reserve(path.size() + 16);
    size_t start = 1;
    for (size_t end; (end = names.find('\\', start)) != std::string_view::npos; start = end + 1) {
        part.assign(names, start, end - start);
        if (!descend(dir, part)) return DosError::PathNotFound;
    }
    part.assign(names, start, std::string_view::npos);
    place.exists = lookup(dir, part, place.host_name, place.st, &place.direct, need == Need::Kind);
    if (!place.exists) {
        place.host_name = part;
        struct stat st {};
        if (!names_->cached(dir) && (!stat_rel(dir, st) || !S_ISDIR(st.st_mode)))
            return DosError::PathNotFound;
    }
    place.parent_rel = std::move(dir);
    return DosError::None;
}

namespace {

// A find record's fields, from the entry's attributes and host status.
void fill_entry(const std::string& name, uint8_t attr, const struct stat& st, DriveEntry& e) {
    std::memset(&e, 0, sizeof e);
    std::strncpy(e.name, name.c_str(), sizeof e.name - 1);
    e.attr = attr;
    host_dos_time(st.st_mtime, e.date, e.time);
    e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
}

} // namespace

// The attributes of the entry rel, reached by a walk from the root.
uint8_t LocalDrive::attr_at(const std::string& rel, const struct stat& st, bool& ok) {
    Fd fd(beneath_open(root_fd_, rel, O_PATH));
    ok = fd.fd >= 0;
    return ok ? host_get_attr(fd.fd, st) : 0;
}

bool LocalDrive::entry_of(const std::string& rel, const std::string& name, const struct stat& st,
                          DriveEntry& e) {
    bool ok = false;
    const uint8_t attr = attr_at(rel, st, ok);
    if (ok) fill_entry(name, attr, st, e);
    return ok;
}

// The attributes of a located entry: read through its cached directory when it is no link, without a
// walk from the root.
uint8_t LocalDrive::attr_of(const Place& place, bool& ok) {
    ok = true;
    if (place.direct) {
        if (const NameCache::Dir* dir = names_->dir(place.parent_rel))
            return host_get_attr_in(dir->fd, place.host_name, place.st);
    }
    return attr_at(place.rel(), place.st, ok);
}

DosError LocalDrive::find(const std::string& path, DriveEntry& entry) {
    Place place;
    DosError e = locate(path, place);
    if (e != DosError::None) return e;
    if (place.is_root || !place.exists) return DosError::FileNotFound;
    bool ok = false;
    const uint8_t attr = attr_of(place, ok);
    if (!ok) return DosError::FileNotFound;
    fill_entry(path.substr(path.rfind('\\') + 1), attr, place.st, entry);
    return DosError::None;
}

bool LocalDrive::is_dir(const std::string& path) {
    Place place;
    return locate(path, place, Need::Kind) == DosError::None && place.exists && S_ISDIR(place.st.st_mode);
}

DosError LocalDrive::list(const std::string& dir, std::vector<DriveEntry>& entries) {
    entries.clear();
    if (!settle()) return DosError::FailedCritical;
    Place place;
    DosError e = locate(dir, place);
    if (e != DosError::None) return e;
    if (!place.exists || !S_ISDIR(place.st.st_mode)) return DosError::PathNotFound;
    std::string rel = place.is_root ? std::string() : place.rel();
    if (!place.is_root) {
        // Every directory but the root starts with its "." and ".." entries.
        DriveEntry self{};
        if (entry_of(rel, ".", place.st, self)) {
            entries.push_back(self);
            std::strcpy(self.name, "..");
            entries.push_back(self);
        }
    }
    std::vector<std::string> names;
    if (!read_names(root_fd_, rel, names)) return DosError::PathNotFound;
    std::vector<std::string> seen;
    // Upper-case spellings first, so that they win over other spellings of the same DOS name.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        auto upper = [](const std::string& s) {
            return std::none_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        };
        return upper(a) && !upper(b);
    });
    size_t first = entries.size();
    for (const std::string& host : names) {
        std::string dos;
        if (!dos_name_from_host(host, dos) || std::find(seen.begin(), seen.end(), dos) != seen.end())
            continue;
        struct stat st {};
        DriveEntry entry{};
        if (!stat_rel(join(rel, host), st) || !entry_of(join(rel, host), dos, st, entry)) continue;
        seen.push_back(dos);
        entries.push_back(entry);
    }
    if (place.is_root && !profile().alias_dos.empty()) {
        struct stat st {};
        DriveEntry entry{};
        if (stat_rel(profile().alias_host, st) &&
            entry_of(profile().alias_host, profile().alias_dos, st, entry))
            entries.push_back(entry);
    }
    std::sort(entries.begin() + static_cast<long>(first), entries.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return std::strcmp(a.name, b.name) < 0; });
    return DosError::None;
}

DosError LocalDrive::open(const std::string& path, uint8_t mode, int& fd) {
    Place place;
    DosError e = locate(path, place);
    if (e != DosError::None) return e;
    if (!place.exists) return DosError::FileNotFound;
    if (S_ISDIR(place.st.st_mode)) return DosError::AccessDenied;
    if (mode > kOpenReadWrite) return DosError::InvalidAccessCode;
    bool write = mode != kOpenRead;
    if (write && (!writable_mapping() || !(place.st.st_mode & S_IWUSR))) return DosError::AccessDenied;
    static const int flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    fd = beneath_open(root_fd_, place.rel(), flags[mode]);
    return fd >= 0 ? DosError::None : DosError::AccessDenied;
}

DosError LocalDrive::create(const std::string& path, uint8_t attr, bool must_be_new, int& fd) {
    Place place;
    DosError e = locate(path, place);
    if (e != DosError::None) return e;
    if (place.is_root) return DosError::AccessDenied;
    if (place.exists && must_be_new) return DosError::FileExists;
    if (!writable_mapping()) return DosError::AccessDenied;
    if (place.exists) {
        if (S_ISDIR(place.st.st_mode) || !(place.st.st_mode & S_IWUSR)) return DosError::AccessDenied;
        fd = beneath_open(root_fd_, place.rel(), O_RDWR | O_TRUNC);
        if (fd < 0) return DosError::AccessDenied;
        charge(-static_cast<int64_t>(place.st.st_size));
    } else {
        int error = 0;
        names_->change(place.parent_rel, "", place.host_name, [&] {
            fd = beneath_open(root_fd_, place.rel(), O_RDWR | O_CREAT | O_EXCL, 0666);
            error = errno;
            return fd >= 0;
        });
        if (fd < 0) return error == EEXIST ? DosError::AccessDenied : DosError::PathNotFound;
        // Another program made another spelling of the name meanwhile: two host files would stand for
        // one DOS name, which is the clash a name made twice is.
        if (names_->twin(place.parent_rel, place.host_name)) {
            close(fd);
            fd = -1;
            Fd parent(open_parent(place));
            if (parent.fd >= 0)
                names_->change(place.parent_rel, place.host_name, "",
                               [&] { return unlinkat(parent.fd, place.host_name.c_str(), 0) == 0; });
            return DosError::AccessDenied;
        }
    }
    struct stat st {};
    const uint8_t wanted = static_cast<uint8_t>((attr & 0x07) | kAttrArchive);
    if (fstat(fd, &st) == 0) place.exists ? host_set_attr(fd, st, wanted) : host_init_attr(fd, st, wanted);
    return DosError::None;
}

// The directory holding a located entry, and whether the descriptor is ours to close: the name cache's
// own descriptor when it has one.
std::pair<int, bool> LocalDrive::open_parent(const Place& place) {
    if (const NameCache::Dir* dir = names_->dir(place.parent_rel)) return {dir->fd, false};
    return {beneath_open(root_fd_, place.parent_rel, O_PATH | O_DIRECTORY), true};
}

DosError LocalDrive::remove(const std::string& path) {
    Place place;
    DosError e = locate(path, place);
    if (e != DosError::None) return e;
    if (!place.exists || place.is_root) return DosError::FileNotFound;
    if (!writable_mapping() || S_ISDIR(place.st.st_mode) || !(place.st.st_mode & S_IWUSR))
        return DosError::AccessDenied;
    Fd parent(open_parent(place));
    if (parent.fd < 0 || !names_->change(place.parent_rel, place.host_name, "", [&] {
            return unlinkat(parent.fd, place.host_name.c_str(), 0) == 0;
        }))
        return DosError::AccessDenied;
    charge(-static_cast<int64_t>(place.st.st_size));
    return DosError::None;
}

DosError LocalDrive::move(const std::string& from, const std::string& to, bool replace) {
    // A directory moved takes the files queued below it along.
    if (!settle()) return DosError::FailedCritical;
    Place a, b;
    DosError e = locate(from, a);
    if (e != DosError::None) return e;
    if (!a.exists || a.is_root) return DosError::FileNotFound;
    e = locate(to, b);
    if (e != DosError::None) return e;
    if (b.is_root || !writable_mapping()) return DosError::AccessDenied;
    if (b.exists) {
        // Replacing destroys the old file: refused wherever deleting it would be.
        if (!replace || S_ISDIR(a.st.st_mode) || S_ISDIR(b.st.st_mode) || !(b.st.st_mode & S_IWUSR))
            return DosError::AccessDenied;
        if (a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino) return DosError::None; // itself
    }
    // DOS renames a directory only in place; it never moves one.
    if (S_ISDIR(a.st.st_mode) && a.parent_rel != b.parent_rel) return DosError::AccessDenied;
    Fd pa(open_parent(a)), pb(open_parent(b));
    if (pa.fd < 0 || pb.fd < 0) return DosError::PathNotFound;
    auto rename = [&] { return renameat(pa.fd, a.host_name.c_str(), pb.fd, b.host_name.c_str()) == 0; };
    const bool moved = a.parent_rel == b.parent_rel
                           ? names_->change(a.parent_rel, a.host_name, b.host_name, rename)
                           : names_->change(a.parent_rel, a.host_name, "", [&] {
                                 return names_->change(b.parent_rel, "", b.host_name, rename);
                             });
    if (!moved) return DosError::AccessDenied;
    if (b.exists) charge(-static_cast<int64_t>(b.st.st_size));
    return DosError::None;
}

DosError LocalDrive::rename(const std::string& from, const std::string& to) {
    return move(from, to, false);
}

DosError LocalDrive::replace(const std::string& from, const std::string& to) {
    return move(from, to, true);
}

DosError LocalDrive::make_dir(const std::string& path) {
    Place place;
    DosError e = locate(path, place);
    if (e != DosError::None) return e;
    if (place.exists || !writable_mapping()) return DosError::AccessDenied;
    Fd parent(open_parent(place));
    if (parent.fd < 0 || !names_->change(place.parent_rel, "", place.host_name, [&] {
            return mkdirat(parent.fd, place.host_name.c_str(), 0777) == 0;
        }))
        return DosError::AccessDenied;
    return DosError::None;
}

DosError LocalDrive::remove_dir(const std::string& path) {
    if (!settle()) return DosError::FailedCritical;
    Place place;
    DosError e = locate(path, place);
    if (e != DosError::None) return e;
    if (!place.exists || !S_ISDIR(place.st.st_mode)) return DosError::PathNotFound;
    if (place.is_root || !writable_mapping()) return DosError::AccessDenied;
    Fd parent(open_parent(place));
    // Not empty (hidden host entries count too): DOS says access denied.
    if (parent.fd < 0 || !names_->change(place.parent_rel, place.host_name, "", [&] {
            return unlinkat(parent.fd, place.host_name.c_str(), AT_REMOVEDIR) == 0;
        }))
        return DosError::AccessDenied;
    return DosError::None;
}

DosError LocalDrive::get_attr(const std::string& path, uint8_t& attr) {
    Place place;
    DosError e = locate(path, place);
    if (e != DosError::None) return e;
    if (!place.exists || place.is_root) return DosError::FileNotFound;
    bool ok = false;
    attr = attr_of(place, ok);
    return ok ? DosError::None : DosError::FileNotFound;
}

DosError LocalDrive::set_attr(const std::string& path, uint8_t attr) {
    Place place;
    DosError e = locate(path, place);
    if (e != DosError::None) return e;
    if (!place.exists || place.is_root) return DosError::FileNotFound;
    bool dir = S_ISDIR(place.st.st_mode);
    if ((attr & kAttrVolume) || ((attr & kAttrDirectory) && !dir)) return DosError::AccessDenied;
    if (!writable_mapping()) return DosError::AccessDenied;
    Fd fd(beneath_open(root_fd_, place.rel(), O_PATH));
    if (fd.fd < 0 || !host_set_attr(fd.fd, place.st, attr)) return DosError::AccessDenied;
    return DosError::None;
}

void LocalDrive::space(uint64_t& total, uint64_t& free) {
    if (free_ < 0) settle(); // the host counts the queued files only once they are written
    struct statvfs vfs {};
    total = free = 0;
    if (root_fd_ >= 0 && fstatvfs(root_fd_, &vfs) == 0) {
        total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
        free = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    }
    const DriveProfile& p = profile();
    if (p.capacity >= 0) {
        total = static_cast<uint64_t>(p.capacity);
        if (free > total) free = total;
    }
    if (free_ >= 0) free = static_cast<uint64_t>(free_);
}

int64_t LocalDrive::free_limit() {
    return free_;
}

void LocalDrive::charge(int64_t bytes) {
    if (free_ < 0) return;
    free_ -= bytes;
    if (free_ < 0) free_ = 0;
    int64_t cap = profile().capacity;
    if (cap >= 0 && free_ > cap) free_ = cap;
}

std::string LocalDrive::host_path(const std::string& path) {
    settle(); // a program started there sees every file
    Place place;
    if (locate(path, place) != DosError::None || !place.exists) return "";
    if (!S_ISDIR(place.st.st_mode) && !S_ISREG(place.st.st_mode)) return "";
    return place.is_root ? profile().host_dir : profile().host_dir + "/" + place.rel();
}

bool LocalDrive::settle(bool others) {
    if (others)
        for (LocalDrive* other : shares_)
            if (!other->settle()) return false;
    if (!writer_ || (queued_.empty() && !writer_->failed())) return true;
    queued_.clear();
    if (writer_->settle()) return true;
    dos_critical(index_, kCritWriteFault, kCritWrite | kCritAreaData);
    return false;
}

// A host disk close to full, in bytes or in files, is written to at once, so that it says so where the
// program expects it: a file is written behind only while the room it may take is counted off here.
bool LocalDrive::room_for(size_t bytes, int files) {
    constexpr int64_t kMargin = 64 << 20, kBlock = 4096, kFilesMargin = 1024;
    const int64_t need = (static_cast<int64_t>(bytes) + 2 * kBlock - 1) / kBlock * kBlock;
    if (room_ < need || files_room_ < files) {
        settle();
        ++room_look_;
        struct statvfs vfs {};
        room_ = files_room_ = 0;
        if (fstatvfs(root_fd_, &vfs) == 0) {
            room_ = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize) - kMargin;
            // Some file systems count no files at all: they never run out of them.
            files_room_ = vfs.f_files == 0 ? INT64_MAX : static_cast<int64_t>(vfs.f_favail) - kFilesMargin;
        }
        // At most 8 MB before the next look, which waits for the writer.
        room_ = std::min<int64_t>(room_, int64_t{8} << 20);
    }
    if (room_ < need || files_room_ < files) return false;
    room_ -= need;
    files_room_ -= files;
    return true;
}

// The host lets us make files in a cached directory: asked once, and remembered while it says yes.
bool LocalDrive::may_write_in(const std::string& dir_rel, const NameCache::Dir& dir) {
    if (writable_dirs_.count(dir_rel)) return true;
    if (faccessat(dir.fd, ".", W_OK | X_OK, AT_EACCESS) != 0) return false;
    writable_dirs_.insert(dir_rel);
    return true;
}

// Files are written behind on a fixed drive only, and not where attribute bits live in memory (a reused
// inode may carry remembered ones).
bool LocalDrive::writes_behind() const {
    return write_behind_ && profile().kind == DriveKind::Fixed && writable_mapping() && root_fd_ >= 0 &&
           !host_attr_in_memory();
}

// A new name may be made behind in its cached directory: the host lets us write there and has no entry
// under that name that the drive does not show (a link leading out of the drive, say), whose own answer
// to the create is the one to give.
bool LocalDrive::new_name_behind(const Place& place) {
    const NameCache::Dir* dir = names_->cached(place.parent_rel) ? names_->dir(place.parent_rel) : nullptr;
    return dir && !dir->names.count(place.host_name) && may_write_in(place.parent_rel, *dir);
}

std::string LocalDrive::dos_path_of(const std::string& path) const {
    return std::string(1, static_cast<char>('A' + index_)) + ":" + path;
}

bool LocalDrive::create_later(const std::string& path, uint8_t attr, LaterFile& later) {
    if (!writes_behind() || (attr & 0x07)) return false;
    Place place;
    if (locate(path, place) != DosError::None || place.exists || place.is_root || !new_name_behind(place) ||
        !room_for(0, 1))
        return false;
    later.dos_path = path;
    later.rel = place.rel();
    later.data = LaterData();
    later.pos = 0;
    later.fd = -1;
    later.room = 0;
    open_later_[path] = &later;
    return true;
}

// The host's room for a file growing in memory is counted off a quarter of a megabyte at a time.
bool LocalDrive::grow_later(LaterFile& later, size_t end) {
    constexpr size_t kStep = 256u << 10;
    if (end <= later.room) return true;
    const size_t more = (end - later.room + kStep - 1) / kStep * kStep;
    if (!room_for(more, 0)) return false;
    later.room += more;
    later.room_look = room_look_;
    later.room_last = more;
    return true;
}

bool LocalDrive::close_later(LaterFile& later, bool time_set, time_t when, bool must) {
    if (later.fd >= 0 || (!must && host_attr_in_memory())) return false;
    open_later_.erase(later.dos_path);
    // What the file did not grow into goes back, so that small files do not each hold a step's worth
    // until the next look, which waits for the writer. Only room counted off since that look: what the
    // host has said since does not include it.
    constexpr size_t kBlock = 4096;
    const size_t used = (later.data.size() + kBlock - 1) / kBlock * kBlock;
    if (later.room_look == room_look_ && later.room > used)
        room_ += static_cast<int64_t>(std::min(later.room - used, later.room_last));
    later.room = 0;
    WriteJob job;
    job.rel = std::move(later.rel);
    job.data = std::move(later.data);
    job.time_set = time_set;
    job.when = when;
    job.dos_path = dos_path_of(later.dos_path);
    const size_t slash = job.rel.rfind('/');
    const std::string dir_rel = slash == std::string::npos ? std::string() : job.rel.substr(0, slash);
    job.look = names_->look(dir_rel);
    names_->expect(dir_rel, job.rel.substr(slash + 1));
    queued_.insert(later.dos_path);
    writer_->submit(std::move(job));
    return true;
}

DosError LocalDrive::make_now(LaterFile& later) {
    if (later.fd >= 0) return DosError::None;
    open_later_.erase(later.dos_path);
    if (writer_->failed() && !settle()) return DosError::FailedCritical;
    const size_t slash = later.rel.rfind('/');
    int fd = -1;
    names_->change(slash == std::string::npos ? std::string() : later.rel.substr(0, slash), "",
                   later.rel.substr(slash + 1), [&] {
                       fd = beneath_open(root_fd_, later.rel, O_RDWR | O_CREAT | O_EXCL, 0666);
                       return fd >= 0;
                   });
    if (fd < 0) return DosError::AccessDenied;
    const int refused = later.data.write_to(fd);
    struct stat st {};
    if (fstat(fd, &st) == 0) host_init_attr(fd, st, kAttrArchive);
    lseek(fd, later.pos, SEEK_SET);
    later.data.release();
    later.fd = fd;
    // A host disk that took less than the data the program was told was written: full, which DOS
    // reports as such, or failed.
    if (refused == ENOSPC || refused == EDQUOT) return DosError::InsufficientDiskSpace;
    return refused == 0 ? DosError::None : DosError::AccessDenied;
}
