// The per-drive cache of host directories folded into DOS names, kept in step by change notifications.
#include "platform/drives/name_cache.h"

#include "platform/dos/dos_name.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

bool g_force_off = false;
size_t g_most_dirs = 0; // 0: from the descriptor limit

// Each cached directory holds a descriptor: a quarter of the process's allowance at most, so that the
// program's own files never run short of them.
size_t most_dirs() {
    if (g_most_dirs) return g_most_dirs;
    static const size_t most = [] {
        struct rlimit limit {};
        const rlim_t allowed = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
        return static_cast<size_t>(std::min<rlim_t>(1024, allowed / 4));
    }();
    return most;
}

constexpr uint32_t kWatched =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// Only file systems whose every change passes through this kernel report it: a network or user-space
// file system may change without a word.
bool reports_all_changes(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case NILFS_SUPER_MAGIC:
    case ISOFS_SUPER_MAGIC:
    case SQUASHFS_MAGIC: return true;
    default: return false;
    }
}

std::string join(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

using Names = std::map<std::string, std::vector<std::string>>;

void add_name(Names& names, const std::string& host) {
    std::string dos;
    if (!dos_name_from_host(host, dos)) return;
    std::vector<std::string>& spellings = names[dos];
    if (std::find(spellings.begin(), spellings.end(), host) != spellings.end()) return;
    if (host == dos) {
        spellings.insert(spellings.begin(), host);
        return;
    }
    auto first = spellings.begin();
    if (first != spellings.end() && *first == dos) ++first;
    spellings.insert(std::upper_bound(first, spellings.end(), host), host);
}

void remove_name(Names& names, const std::string& host) {
    std::string dos;
    if (!dos_name_from_host(host, dos)) return;
    auto it = names.find(dos);
    if (it == names.end()) return;
    std::erase(it->second, host);
    if (it->second.empty()) names.erase(it);
}

// The entries of the directory fd straight from the kernel, sorted: a directory the drive has just made
// is read in two calls, with no directory stream to set up for it.
bool read_host_names(int dir_fd, std::vector<std::string>& hosts) {
    int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(8) char buffer[8192];
    for (;;) {
        const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        for (long at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                hosts.push_back(e->d_name);
            at += e->d_reclen;
        }
    }
    close(fd);
    std::sort(hosts.begin(), hosts.end());
    return true;
}

std::string proc_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Directories handed over and not yet taken in hold a descriptor each: a few at most.
constexpr size_t kMostMade = 64;

} // namespace

void MadeDirs::add(int parent_fd, const std::string& rel, const std::string& base) {
    std::lock_guard<std::mutex> hold(lock);
    if (notify_fd < 0 || made.size() >= kMostMade) return;
    Made m;
    m.rel = rel;
    m.fd = openat(parent_fd, base.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m.fd < 0) return;
    busy.fetch_add(1); // before the watch can report anything
    // Watched before it is read, so that no change falls between the two.
    m.watch = inotify_add_watch(notify_fd, proc_path(m.fd).c_str(), kWatched | IN_ONLYDIR);
    if (m.watch < 0 || !read_host_names(m.fd, m.hosts)) {
        if (m.watch >= 0) inotify_rm_watch(notify_fd, m.watch);
        close(m.fd);
        busy.fetch_sub(1);
        return;
    }
    made.push_back(std::move(m));
}

void NameCache::force_off(bool on) {
    g_force_off = on;
}

void NameCache::limit_dirs(size_t most) {
    g_most_dirs = most;
}

NameCache::~NameCache() {
    {
        std::lock_guard<std::mutex> hold(made_->lock);
        for (const MadeDirs::Made& m : made_->made) close(m.fd);
        made_->busy.fetch_sub(made_->made.size());
        made_->made.clear();
        made_->notify_fd = -1;
    }
    // Closing the notification descriptor ends every watch at once; one by one each waits on the kernel.
    for (auto& [rel, d] : dirs_)
        if (d.fd >= 0 && d.fd != root_fd_) close(d.fd);
    if (notify_fd_ >= 0) close(notify_fd_);
}

void NameCache::sync() {
    if (notify_fd_ < 0) return;
    if (any_behind()) adopt();
    // What waited for the drive's threads goes first, in the order it was reported.
    if (!deferred_.empty() && !any_behind()) {
        std::vector<Change> changes;
        changes.swap(deferred_);
        for (const Change& c : changes) apply(c.watch, c.mask, c.name);
    }
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t n = read(notify_fd_, buffer, sizeof buffer);
        if (n <= 0) return; // nothing more (EAGAIN)
        // Room left for another report: the queue was empty when the read returned.
        const bool drained = n + static_cast<ssize_t>(sizeof(inotify_event) + NAME_MAX + 1) <=
                             static_cast<ssize_t>(sizeof buffer);
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            apply(e->wd, e->mask, e->len ? std::string(e->name) : std::string());
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        if (drained) return;
    }
}

// rel, or a directory below it, is being made behind.
bool NameCache::holds_behind(const std::string& rel) const {
    if (behind_.empty()) return false;
    if (rel.empty()) return true;
    auto it = behind_.lower_bound(rel);
    return it != behind_.end() && it->compare(0, rel.size(), rel) == 0 &&
           (it->size() == rel.size() || (*it)[rel.size()] == '/');
}

void NameCache::apply(int watch, uint32_t mask, const std::string& name) {
    // Once one change waits, the ones after it wait too, so that they are applied in order.
    if (!deferred_.empty()) {
        deferred_.push_back({watch, mask, name});
        return;
    }
    auto defer = [&] { deferred_.push_back({watch, mask, name}); };
    if (mask & IN_Q_OVERFLOW) { // changes were lost: start again from the host
        if (any_behind())
            defer();
        else
            drop_all();
        return;
    }
    auto w = watches_.find(watch);
    // A directory the threads are handing over right now: the report waits for it.
    if (w == watches_.end() && any_behind() && adopt()) w = watches_.find(watch);
    if (w == watches_.end()) return; // a watch already dropped
    const std::string rel = w->second;
    if (mask & kGone) {
        if (holds_behind(rel))
            defer();
        else
            drop(rel);
        return;
    }
    if (name.empty()) return;
    const std::string entry = join(rel, name);
    // The drive's threads making a directory that the cache holds already.
    if (mask & IN_CREATE) {
        if (behind(entry)) return;
        auto made = fresh_ ? dirs_.find(entry) : dirs_.end();
        if (made != dirs_.end() && made->second.fresh) {
            made->second.fresh = false;
            --fresh_;
            return;
        }
    }
    if (holds_behind(entry)) {
        defer();
        return;
    }
    // A directory replaced, moved or removed, or a link changed: what was cached below that name is stale.
    drop(entry);
    auto d = dirs_.find(rel);
    if (d == dirs_.end()) return;
    if (mask & (IN_CREATE | IN_MOVED_TO)) add_name(d->second.names, name);
    if (mask & (IN_DELETE | IN_MOVED_FROM)) remove_name(d->second.names, name);
}

void NameCache::drop(const std::string& rel) {
    if (rel.empty()) {
        drop_all();
        return;
    }
    // Nothing is cached below a directory that is not.
    if (!dirs_.count(rel)) return;
    const std::string below = rel + "/";
    for (auto it = dirs_.begin(); it != dirs_.end();) {
        if (it->first != rel && it->first.compare(0, below.size(), below) != 0) {
            ++it;
            continue;
        }
        forget(it->second);
        it = dirs_.erase(it);
    }
}

void NameCache::forget(const Dir& d) {
    if (d.fresh) --fresh_;
    if (d.fd >= 0 && d.fd != root_fd_) close(d.fd);
    if (d.watch >= 0) {
        inotify_rm_watch(notify_fd_, d.watch);
        watches_.erase(d.watch);
    }
}

void NameCache::drop_all() {
    for (auto& [rel, d] : dirs_) forget(d);
    dirs_.clear();
    watches_.clear();
    behind_.clear();
}

void NameCache::add_behind(const std::string& rel) {
    const size_t slash = rel.rfind('/');
    auto parent = dirs_.find(slash == std::string::npos ? std::string() : rel.substr(0, slash));
    if (parent == dirs_.end()) return;
    if (made_->notify_fd != notify_fd_) {
        std::lock_guard<std::mutex> hold(made_->lock);
        made_->notify_fd = notify_fd_;
    }
    add_name(parent->second.names, slash == std::string::npos ? rel : rel.substr(slash + 1));
    dirs_[rel] = Dir();
    behind_.insert(rel);
}

bool NameCache::behind(const std::string& rel) const {
    return !behind_.empty() && behind_.count(rel) != 0;
}

bool NameCache::adopt() {
    if (made_->busy.load() == 0) return false;
    std::vector<MadeDirs::Made> taken;
    {
        std::lock_guard<std::mutex> hold(made_->lock);
        taken.swap(made_->made);
        made_->busy.fetch_sub(taken.size());
    }
    for (MadeDirs::Made& m : taken) {
        // Taken in only in place of a directory still made behind, below one that is not, while the
        // descriptors allow: otherwise it stays as it is and is read from the host after the next settle.
        auto it = dirs_.find(m.rel);
        const size_t slash = m.rel.rfind('/');
        const std::string parent = slash == std::string::npos ? std::string() : m.rel.substr(0, slash);
        if (it == dirs_.end() || !behind(m.rel) || behind(parent) || watches_.count(m.watch) ||
            dirs_.size() - behind_.size() >= most_dirs()) {
            if (!watches_.count(m.watch)) inotify_rm_watch(notify_fd_, m.watch);
            close(m.fd);
            continue;
        }
        Dir& d = it->second;
        d.fd = m.fd;
        d.watch = m.watch;
        d.fresh = true;
        ++fresh_;
        for (const std::string& host : m.hosts) add_name(d.names, host);
        watches_[m.watch] = m.rel;
        behind_.erase(m.rel);
    }
    return !taken.empty();
}

void NameCache::drop_behind() {
    adopt();
    // Refused by the host, or not handed over: forgotten, with anything taken in below them.
    while (!behind_.empty()) {
        const std::string rel = *behind_.begin();
        behind_.erase(behind_.begin());
        drop(rel);
    }
}

bool NameCache::read_names(Dir& d) {
    std::vector<std::string> hosts;
    if (!read_host_names(d.fd, hosts)) return false;
    for (const std::string& host : hosts) add_name(d.names, host);
    return true;
}

const NameCache::Dir* NameCache::dir(const std::string& rel) {
    auto it = dirs_.find(rel);
    if (it != dirs_.end()) return &it->second;
    if (failed_ || g_force_off || root_fd_ < 0) return nullptr;
    if (dirs_.size() >= most_dirs()) {
        // Full: start again from the root, which the next walk caches first; once the drive's threads
        // have made their directories, if some are still being made behind.
        if (any_behind()) {
            deferred_.push_back({-1, IN_Q_OVERFLOW, std::string()});
            return nullptr;
        }
        drop_all();
        if (!rel.empty()) return nullptr;
    }
    Dir d;
    if (rel.empty()) {
        d.fd = root_fd_;
    } else {
        // Only below a cached directory, and never through a link: its target could move unreported.
        size_t slash = rel.rfind('/');
        auto parent = dirs_.find(slash == std::string::npos ? std::string() : rel.substr(0, slash));
        if (parent == dirs_.end()) return nullptr;
        const std::string base = slash == std::string::npos ? rel : rel.substr(slash + 1);
        d.fd = openat(parent->second.fd, base.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (d.fd < 0) return nullptr;
    }
    auto give_up = [&]() -> const Dir* {
        if (d.fd != root_fd_) close(d.fd);
        return nullptr;
    };
    if (!reports_all_changes(d.fd)) return give_up();
    if (notify_fd_ < 0) {
        notify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_fd_ < 0) {
            failed_ = true;
            return give_up();
        }
    }
    // Watched before it is read, so that no change falls between the two.
    d.watch = inotify_add_watch(notify_fd_, proc_path(d.fd).c_str(), kWatched | IN_ONLYDIR);
    if (d.watch < 0) return give_up();
    if (watches_.count(d.watch)) return give_up(); // the same directory under another name
    if (!read_names(d)) {
        inotify_rm_watch(notify_fd_, d.watch);
        return give_up();
    }
    watches_[d.watch] = rel;
    return &(dirs_[rel] = std::move(d));
}
