/*
 * Serves a drive from two: a lower one that is read, and an upper one in a host folder that takes
 * the changes. Lookups ask the upper drive first, then the lower one unless removed_ holds the
 * name or a directory above it. A call that changes an existing entry copies it up through
 * bring_up, acts on the copy, and notes a name taken away in removed_. Each file copy adds its
 * size to both upper_bytes_ and shadowed_, so added() shifts only with real changes, and the free
 * space answers are corrected by it. Handles reading a lower file wait in readers_ until a copy
 * takes them over.
 */
#include "platform/drives/overlay_drive.h"

#include "platform/drives/host_attr.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Cuts at the last backslash: "\A\B" gives "\A", while "\A" gives the root "\", so that walking up
// ends there.
std::string parent_of(const std::string& path) {
    const size_t cut = path.rfind('\\');
    return cut == 0 || cut == std::string::npos ? "\\" : path.substr(0, cut);
}

std::string child_of(const std::string& dir, const char* name) {
    return (dir.size() <= 1 ? std::string("\\") : dir + "\\") + name;
}

bool dot_entry(const DriveEntry& e) {
    return std::string(e.name) == "." || std::string(e.name) == "..";
}

DriveProfile upper_profile(const std::string& dir) {
    DriveProfile p;
    p.present = true;
    p.host_dir = dir;
    return p;
}

} // namespace

// A drive with files of its own gives no host descriptor, so its file is read through a DriveFile,
// whose pos this loop must move on itself. Either way the file is closed whether the read ended,
// failed or was stopped by take.
DosError drive_read_each(Drive& drive, const std::string& path,
                         const std::function<bool(const char*, size_t)>& take) {
    char buffer[32768];
    DosError e = DosError::None;
    if (drive.own_files()) {
        std::unique_ptr<DriveFile> file;
        if ((e = drive.open_own(path, kOpenRead, file)) != DosError::None) return e;
        // A read that succeeds with no bytes is the end of the file; the buffer's 32768 bytes fit
        // the 16-bit count.
        for (;;) {
            uint16_t done = 0;
            if ((e = file->read(buffer, sizeof buffer, done)) != DosError::None || done == 0) break;
            file->pos += done;
            if (!take(buffer, done)) {
                e = DosError::InsufficientDiskSpace;
                break;
            }
        }
        file->close();
        return e;
    }
    int fd = -1;
    if ((e = drive.open(path, kOpenRead, fd)) != DosError::None) return e;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) e = DosError::AccessDenied;
        if (n <= 0) break;
        if (!take(buffer, static_cast<size_t>(n))) {
            e = DosError::InsufficientDiskSpace;
            break;
        }
    }
    close(fd);
    return e;
}

namespace {

// A write may take only part of the data, so the rest is offered again from where it stopped. A
// size of 0 succeeds without a write.
bool write_all(int fd, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Must come after the last write to fd, since a write would set the modification time to now
// again.
void set_stamp(int fd, const DriveEntry& entry) {
    const time_t when = host_time_from_dos(entry.date, entry.time);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    futimens(fd, times);
}

} // namespace

// The base class is initialised first, so the profile is read from lower before the pointer is
// moved into lower_.
OverlayDrive::OverlayDrive(std::unique_ptr<Drive> lower, const std::string& upper_dir)
    : Drive(lower->profile()), lower_(std::move(lower)),
      upper_(std::make_unique<LocalDrive>(upper_profile(upper_dir))) {
    upper_->set_write_behind(false); // the copy is read back at once and never kept
}

// Tests each leading part of the path: for "\A\B\C" these are "\A", "\A\B" and then the whole.
// Removing a directory thus hides all the lower drive holds below it with one entry. Names never
// leave removed_: one made again stands on the upper drive, and what the lower drive had under it
// stays hidden.
bool OverlayDrive::hidden(const std::string& path) const {
    if (removed_.empty()) return false;
    for (size_t at = path.find('\\', 1);; at = path.find('\\', at + 1)) {
        if (removed_.count(path.substr(0, at))) return true;
        if (at == std::string::npos) return false;
    }
}

// False for the root, which callers treat apart; entry is written only when the name is found.
bool OverlayDrive::in_upper(const std::string& path, DriveEntry* entry) {
    DriveEntry found{};
    const bool there = path.size() > 1 && upper_->find(path, found) == DosError::None;
    if (there && entry) *entry = found;
    return there;
}

bool OverlayDrive::merged_dir(const std::string& path) {
    return path.size() <= 1 || upper_->is_dir(path) || (!hidden(path) && lower_->is_dir(path));
}

// A name that is on neither drive: DOS tells a missing file from a missing directory on the way.
DosError OverlayDrive::missing(const std::string& path) {
    return merged_dir(parent_of(path)) ? DosError::FileNotFound : DosError::PathNotFound;
}

// The upper entry wins even when its name is in removed_, as it was then made or moved there after
// the removal.
DosError OverlayDrive::find(const std::string& path, DriveEntry& entry) {
    if (path.size() <= 1) return lower_->find(path, entry);
    if (upper_->find(path, entry) == DosError::None) return DosError::None;
    if (!hidden(path) && lower_->find(path, entry) == DosError::None) return DosError::None;
    return missing(path);
}

bool OverlayDrive::is_dir(const std::string& path) {
    return merged_dir(path);
}

// Merges both drives' entries. If the lower drive holds A, B and C, and the run has removed B,
// changed C and made D, the upper drive gives C and D; of the lower ones A is added, B is hidden
// and C is already in names, so the list is A, C, D. The dot entries come from one side only and
// stay ahead of the sorted rest.
DosError OverlayDrive::list(const std::string& dir, std::vector<DriveEntry>& entries) {
    entries.clear();
    const bool up = dir.size() <= 1 || upper_->is_dir(dir);
    const bool low = !hidden(dir) && lower_->is_dir(dir);
    if (!up && !low) return DosError::PathNotFound;
    std::vector<DriveEntry> upper, lower;
    if (up) upper_->list(dir, upper);
    if (low) lower_->list(dir, lower);
    std::set<std::string> names;
    std::vector<DriveEntry> rest;
    for (const DriveEntry& e : up ? upper : lower) {
        if (dot_entry(e)) {
            entries.push_back(e);
            continue;
        }
        names.insert(e.name);
        // Upper entries skip the hidden test, or a name removed and then made again would be
        // missing from the list.
        if (up || !hidden(child_of(dir, e.name))) rest.push_back(e);
    }
    if (up && low)
        for (const DriveEntry& e : lower)
            if (!dot_entry(e) && !names.count(e.name) && !hidden(child_of(dir, e.name))) rest.push_back(e);
    // In name order, as the real drive lists them.
    std::sort(rest.begin(), rest.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return std::string(a.name) < b.name; });
    entries.insert(entries.end(), rest.begin(), rest.end());
    return DosError::None;
}

// Copies the bytes, then the time, then the attributes. The file is made with attribute 0 and
// given its real ones at the end. A copy that fails partway is removed before anything is counted,
// so that lookups go on finding the lower file and not a cut one.
DosError OverlayDrive::copy_file_up(const std::string& path, const DriveEntry& entry) {
    int fd = -1;
    DosError e = upper_->create(path, 0, true, fd);
    if (e != DosError::None) return e;
    int64_t size = 0;
    e = drive_read_each(*lower_, path, [&](const char* data, size_t n) {
        size += static_cast<int64_t>(n);
        return write_all(fd, data, n);
    });
    set_stamp(fd, entry);
    close(fd);
    if (e != DosError::None) {
        upper_->remove(path);
        return e;
    }
    // Counted by the bytes really read, and on both sides alike: copying a 1000-byte file leaves
    // added() as it was.
    upper_bytes_ += size;
    shadowed_ += size;
    e = upper_->set_attr(path, static_cast<uint8_t>(entry.attr & ~kAttrDirectory));
    move_readers(path);
    return e;
}

// Swaps the file under each descriptor number still open on the lower file, so that its holder
// goes on reading from the same offset without knowing. Needs the finished copy on the upper
// drive. The list is dropped afterwards, as later opens of the path find the copy.
void OverlayDrive::move_readers(const std::string& path) {
    const auto found = readers_.find(path);
    if (found == readers_.end()) return;
    for (const Reader& r : found->second) {
        struct stat st {};
        // Closed since, and the number maybe another file's now: that one is left alone.
        if (fstat(r.fd, &st) != 0 || st.st_dev != r.dev || st.st_ino != r.ino) continue;
        int copy = -1;
        if (upper_->open(path, kOpenRead, copy) != DosError::None) continue;
        const off_t at = lseek(r.fd, 0, SEEK_CUR);
        if (at >= 0) lseek(copy, at, SEEK_SET);
        // dup2 clears the close-on-exec flag of the number it replaces, so the flags are read
        // before it and put back after.
        const int flags = fcntl(r.fd, F_GETFD);
        dup2(copy, r.fd);
        if (flags >= 0) fcntl(r.fd, F_SETFD, flags);
        close(copy);
    }
    readers_.erase(found);
}

// A date can be set through a handle opened only for reading. When fd is such a handle on the
// lower file, the file is copied up first, which puts the copy under fd, and the new time lands
// there.
void OverlayDrive::before_time_set(const std::string& path, int fd) {
    const auto found = readers_.find(path);
    if (found == readers_.end()) return;
    for (const Reader& r : found->second)
        if (r.fd == fd) {
            // Copying up ends in move_readers, which erases the list being walked here, so the
            // loop must not go on after it.
            bring_up(path);
            return;
        }
}

// Without deep only the directory itself is made: its entries stay on the lower drive and are
// still found there, as lookups and list consult both.
DosError OverlayDrive::copy_dir_up(const std::string& path, const DriveEntry& entry, bool deep) {
    DosError e = upper_->make_dir(path);
    if (e != DosError::None) return e;
    const std::string host = upper_->host_path(path);
    const time_t when = host_time_from_dos(entry.date, entry.time);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    if (!host.empty()) utimensat(AT_FDCWD, host.c_str(), times, AT_SYMLINK_NOFOLLOW);
    if (entry.attr & (kAttrHidden | kAttrSystem | kAttrReadOnly))
        upper_->set_attr(path, static_cast<uint8_t>(entry.attr & ~kAttrDirectory));
    if (!deep) return DosError::None;
    std::vector<DriveEntry> entries;
    lower_->list(path, entries);
    for (const DriveEntry& child : entries) {
        const std::string inner = child_of(path, child.name);
        if (dot_entry(child) || hidden(inner) || in_upper(inner)) continue;
        e = (child.attr & kAttrDirectory) ? copy_dir_up(inner, child, true) : copy_file_up(inner, child);
        if (e != DosError::None) return e;
    }
    return DosError::None;
}

// Success does not mean that an upper copy exists: a name on neither drive also gives None, so
// callers look with in_upper or let the upper drive answer. Directories come from the top down:
// for "\A\B\C.TXT" the calls for the parents make "\A", then "\A\B", before the file is copied.
// The parent is checked first, so that a wrong path makes nothing.
DosError OverlayDrive::bring_up(const std::string& path, bool deep) {
    if (path.size() <= 1 || in_upper(path)) return DosError::None;
    const std::string parent = parent_of(path);
    if (!merged_dir(parent)) return DosError::PathNotFound;
    if (parent.size() > 1 && !upper_->is_dir(parent)) {
        DosError e = bring_up(parent);
        if (e != DosError::None) return e;
    }
    DriveEntry entry{};
    if (hidden(path) || lower_->find(path, entry) != DosError::None) return DosError::None; // a new name
    return (entry.attr & kAttrDirectory) ? copy_dir_up(path, entry, deep) : copy_file_up(path, entry);
}

DosError OverlayDrive::open(const std::string& path, uint8_t mode, int& fd) {
    // On a read-only drive the changing calls go to the lower drive, so that the error is the one
    // it gives itself.
    if (profile().read_only && mode != kOpenRead) return lower_->open(path, mode, fd);
    // A read is taken from the real file, which is not copied unless the handle would change it.
    if (mode == kOpenRead && !lower_->own_files() && !in_upper(path) && !hidden(path)) {
        DosError e = lower_->open(path, mode, fd);
        // The lower drive does not know directories the run has made: for a file missing from a
        // new "\NEW" it may say that the path is not found, where missing sees the merged
        // directory and answers FileNotFound.
        if (e == DosError::FileNotFound || e == DosError::PathNotFound) return missing(path);
        struct stat st {};
        if (e == DosError::None && fstat(fd, &st) == 0) {
            // Device and inode are kept beside the number, as move_readers must tell this file
            // from another that got the same number later.
            std::vector<Reader>& readers = readers_[path];
            std::erase_if(readers, [&](const Reader& r) { return r.fd == fd; }); // closed: the number is free
            readers.push_back({fd, st.st_dev, st.st_ino});
        }
        return e;
    }
    DosError e = bring_up(path);
    if (e != DosError::None) return e;
    if (!in_upper(path)) return missing(path);
    return upper_->open(path, mode, fd);
}

// An existing file is copied up even though it is about to be replaced, so that the upper drive
// can apply must_be_new and the old size gets counted. For a real file of 5000 bytes both counts
// grow by 5000, then the create takes 5000 off upper_bytes_: added() is -5000 until charge adds
// what is written.
DosError OverlayDrive::create(const std::string& path, uint8_t attr, bool must_be_new, int& fd) {
    if (profile().read_only) return lower_->create(path, attr, must_be_new, fd);
    if (path.size() <= 1) return DosError::AccessDenied;
    DosError e = bring_up(path);
    if (e != DosError::None) return e;
    DriveEntry old{};
    // Looked up before the create, after which the old size could no longer be read.
    const bool had = in_upper(path, &old) && !(old.attr & kAttrDirectory);
    e = upper_->create(path, attr, must_be_new, fd);
    if (e == DosError::None && had) upper_bytes_ -= old.size;
    return e;
}

// Copying up before removing keeps the books and the open readers right: a real file of 1000 bytes
// adds 1000 to both counts, the removal takes 1000 off upper_bytes_, and added() ends at -1000.
// Handles reading it now hold the copy, which they can still read once its name is gone.
DosError OverlayDrive::remove(const std::string& path) {
    if (profile().read_only) return lower_->remove(path);
    DosError e = bring_up(path);
    if (e != DosError::None) return e;
    DriveEntry old{};
    if (!in_upper(path, &old)) return missing(path);
    e = upper_->remove(path);
    if (e != DosError::None) return e;
    upper_bytes_ -= old.size;
    // Noted only after the upper drive agreed, so that a refused removal leaves the lower entry
    // visible.
    removed_.insert(path);
    return DosError::None;
}

// The target is copied up too, so that the upper drive sees a real file in the way and its
// directory exists there. The source's bytes only change their name; a replaced target's are taken
// off. With 300 real bytes moved over 200, both counts reach 500, then upper_bytes_ falls to 300
// and added() is -200.
DosError OverlayDrive::move(const std::string& from, const std::string& to, bool replace) {
    DosError e = bring_up(from, true);
    if (e != DosError::None) return e;
    if ((e = bring_up(to)) != DosError::None) return e;
    DriveEntry old{};
    const bool had = in_upper(to, &old) && !(old.attr & kAttrDirectory);
    e = replace ? upper_->replace(from, to) : upper_->rename(from, to);
    if (e != DosError::None) return e;
    if (had && replace && from != to) upper_bytes_ -= old.size;
    removed_.insert(from);
    return DosError::None;
}

DosError OverlayDrive::rename(const std::string& from, const std::string& to) {
    if (profile().read_only) return lower_->rename(from, to);
    return move(from, to, false);
}

DosError OverlayDrive::replace(const std::string& from, const std::string& to) {
    if (profile().read_only) return lower_->replace(from, to);
    return move(from, to, true);
}

// The name must be free on the merged drive, which the upper drive alone could not tell. If it was
// removed before, it stays in removed_, which keeps the old real contents out of the new
// directory.
DosError OverlayDrive::make_dir(const std::string& path) {
    if (profile().read_only) return lower_->make_dir(path);
    if (path.size() <= 1) return DosError::AccessDenied;
    if (!merged_dir(parent_of(path))) return DosError::PathNotFound;
    DriveEntry entry{};
    if (find(path, entry) == DosError::None) return DosError::AccessDenied;
    DosError e = bring_up(parent_of(path));
    if (e != DosError::None) return e;
    return upper_->make_dir(path);
}

// Compares counts, not names: four host entries of which the drive lists three mean that one is
// unseen. A directory without a host path, or one that cannot be opened, counts as having none.
bool OverlayDrive::has_unseen_entries(const std::string& dir) {
    const std::string host = lower_->host_path(dir);
    if (host.empty()) return false;
    DIR* d = opendir(host.c_str());
    if (!d) return false;
    size_t host_count = 0;
    while (const dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++host_count;
    closedir(d);
    std::vector<DriveEntry> seen;
    lower_->list(dir, seen);
    const size_t dos_count = static_cast<size_t>(
        std::count_if(seen.begin(), seen.end(), [](const DriveEntry& e) { return !dot_entry(e); }));
    return host_count > dos_count;
}

// Emptiness is checked on the merged view first, since the upper copy made by bring_up holds none
// of the lower entries and would be removed without complaint.
DosError OverlayDrive::remove_dir(const std::string& path) {
    if (profile().read_only) return lower_->remove_dir(path);
    if (!merged_dir(path)) return DosError::PathNotFound;
    if (path.size() <= 1) return DosError::AccessDenied;
    std::vector<DriveEntry> entries;
    list(path, entries);
    // Not empty, to DOS or on the host: the real drive would refuse it.
    for (const DriveEntry& e : entries)
        if (!dot_entry(e)) return DosError::AccessDenied;
    if (!hidden(path) && lower_->is_dir(path) && has_unseen_entries(path)) return DosError::AccessDenied;
    DosError e = bring_up(path);
    if (e != DosError::None) return e;
    if ((e = upper_->remove_dir(path)) != DosError::None) return e;
    removed_.insert(path);
    return DosError::None;
}

DosError OverlayDrive::get_attr(const std::string& path, uint8_t& attr) {
    if (path.size() <= 1) return lower_->get_attr(path, attr);
    if (in_upper(path)) return upper_->get_attr(path, attr);
    if (!hidden(path)) {
        DriveEntry entry{};
        if (lower_->find(path, entry) == DosError::None) return lower_->get_attr(path, attr);
    }
    return missing(path);
}

DosError OverlayDrive::set_attr(const std::string& path, uint8_t attr) {
    if (profile().read_only || path.size() <= 1) return lower_->set_attr(path, attr);
    DosError e = bring_up(path);
    if (e != DosError::None) return e;
    if (!in_upper(path)) return missing(path);
    return upper_->set_attr(path, attr);
}

// Signed, as the changes may add more than is free: 1000 free and 1500 added give -500, which
// becomes 0. When the changes free space the result grows, up to total.
void OverlayDrive::space(uint64_t& total, uint64_t& free) {
    lower_->space(total, free);
    const int64_t left = static_cast<int64_t>(free) - added();
    free = static_cast<uint64_t>(std::clamp<int64_t>(left, 0, static_cast<int64_t>(total)));
}

// Always counted, also where the host would decide: the copies take room on another disk, so only the
// count can say when the real drive would have been full.
int64_t OverlayDrive::free_limit() {
    // A negative limit from the lower drive is replaced by its free space. That is asked of lower_
    // and not of this drive's space, which would take added() off twice.
    int64_t limit = lower_->free_limit();
    if (limit < 0) {
        uint64_t total = 0, free = 0;
        lower_->space(total, free);
        limit = static_cast<int64_t>(free);
    }
    return std::max<int64_t>(0, limit - added());
}

bool OverlayDrive::geometry(DriveGeometry& g) {
    if (!lower_->geometry(g)) return false;
    const int64_t cluster = int64_t{g.sectors_per_cluster} * g.bytes_per_sector;
    if (cluster <= 0) return true;
    // Growth is rounded up and freed space down, so that free clusters are not overstated: with
    // clusters of 4096 bytes, 1 byte added costs one cluster, while 5000 bytes freed give back
    // one.
    const int64_t change = added() > 0 ? (added() + cluster - 1) / cluster : added() / cluster;
    g.free_clusters = static_cast<uint32_t>(
        std::clamp<int64_t>(int64_t{g.free_clusters} - change, 0, int64_t{g.total_clusters}));
    return true;
}

// An entry the lower drive has keeps its real host path. For one only on the upper drive, names
// are moved from dir to tail until the lower drive has a path for dir: with the root at "/c",
// "\NEW\A.TXT" gives "/A.TXT", then "/NEW/A.TXT", and so "/c/NEW/A.TXT".
std::string OverlayDrive::host_path(const std::string& path) {
    if (!hidden(path)) {
        const std::string host = lower_->host_path(path);
        if (!host.empty()) return host;
    }
    if (path.size() <= 1 || !in_upper(path)) return "";
    // Not on the real drive yet: below the nearest directory that is, under the names DOS makes.
    std::string dir = path, tail;
    for (;;) {
        const size_t cut = dir.rfind('\\');
        tail = "/" + dir.substr(cut + 1) + tail;
        dir = cut == 0 ? "\\" : dir.substr(0, cut);
        // A removed directory may still have a host path on the lower drive, but the name now
        // means the run's new one, so the walk goes on up.
        if (dir.size() > 1 && hidden(dir)) continue;
        const std::string host = lower_->host_path(dir);
        if (!host.empty()) return host.back() == '/' ? host + tail.substr(1) : host + tail;
        if (dir.size() <= 1) return "";
    }
}
