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
// file system may change without a word. Some magic numbers are spelled here, as not every kernel
// header has them.
bool reports_all_changes(int fd) {
    constexpr unsigned long kJfs = 0x3153464a, kReiser = 0x52654973, kHfs = 0x4244, kHfsPlus = 0x482b,
                            kUdf = 0x15013346, kNtfs3 = 0x7366746e, kZfs = 0x2fc12fc1, kBcachefs = 0xca451a4e,
                            kErofs = 0xe0f5e1e2;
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
    case SQUASHFS_MAGIC:
    case kJfs:
    case kReiser:
    case kHfs:
    case kHfsPlus:
    case kUdf:
    case kNtfs3:
    case kZfs:
    case kBcachefs:
    case kErofs: return true;
    default: return false;
    }
}

// A directory still looks as it did: nothing was made, removed or renamed in it since.
bool same_look(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

uint32_t g_watch_after = NameCache::kWatchAfter;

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

} // namespace

DirLook::~DirLook() {
    if (owns_fd && fd >= 0) close(fd);
}

int dir_look_make(DirLook& look, const std::string& name, const std::function<int()>& act,
                  const std::function<void()>& undo) {
    std::lock_guard<std::mutex> hold(look.lock);
    struct stat before {};
    const bool known = fstat(look.fd, &before) == 0 && same_look(before, look.st);
    if (const int error = act()) return error;
    int result = 0;
    if (!known) {
        // Another program changed the directory meanwhile: it may have made another spelling of this
        // name, which would stand beside the new file for the same DOS name.
        look.names_stale = true;
        std::string dos, other;
        std::vector<std::string> hosts;
        if (dos_name_from_host(name, dos) && read_host_names(look.fd, hosts))
            for (const std::string& host : hosts)
                if (host != name && dos_name_from_host(host, other) && other == dos) {
                    undo();
                    result = EEXIST;
                    break;
                }
    }
    if (fstat(look.fd, &look.st) != 0) look.names_stale = true;
    return result;
}

void NameCache::watch_after(uint32_t syncs) {
    g_watch_after = syncs;
}

void NameCache::limit_dirs(size_t most) {
    g_most_dirs = most;
}

NameCache::~NameCache() {
    // Closing the notification descriptor ends every watch at once; one by one each waits on the kernel.
    dirs_.clear();
    if (notify_fd_ >= 0) close(notify_fd_);
}

void NameCache::sync() {
    ++syncs_;
    if (notify_fd_ < 0) return;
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

void NameCache::apply(int watch, uint32_t mask, const std::string& name) {
    if (mask & IN_Q_OVERFLOW) { // changes were lost: start again from the host
        drop_all();
        return;
    }
    auto w = watches_.find(watch);
    if (w == watches_.end()) return; // a watch already dropped
    const std::string rel = w->second;
    if (mask & kGone) {
        drop(rel);
        return;
    }
    if (name.empty()) return;
    // A directory replaced, moved or removed, or a link changed: what was cached below that name is stale.
    drop(join(rel, name));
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
    if (d.watch >= 0) {
        inotify_rm_watch(notify_fd_, d.watch);
        watches_.erase(d.watch);
    }
}

void NameCache::drop_below(const std::string& rel) {
    const std::string below = rel.empty() ? std::string() : rel + "/";
    for (auto it = dirs_.begin(); it != dirs_.end();) {
        if (it->first == rel || it->first.compare(0, below.size(), below) != 0) {
            ++it;
            continue;
        }
        forget(it->second);
        it = dirs_.erase(it);
    }
}

void NameCache::drop_all() {
    for (auto& [rel, d] : dirs_) forget(d);
    dirs_.clear();
    watches_.clear();
}

bool NameCache::read_names(Dir& d) {
    std::vector<std::string> hosts;
    if (!read_host_names(d.fd, hosts)) return false;
    for (const std::string& host : hosts) add_name(d.names, host);
    return true;
}

// An unwatched directory is looked at once a sync: names read again when it no longer looks as when they
// were read (what was cached below it may be stale too), and a watch once it has been looked at often.
bool NameCache::current(const std::string& rel, Dir& d) {
    if (d.watch >= 0 || d.seen == syncs_) return true;
    d.seen = syncs_;
    DirLook& look = *d.look;
    struct stat now {};
    bool fresh = false;
    // The writer making a file there looks for other programs' changes itself, and says so.
    if (!look.lock.try_lock()) {
        if (!look.names_stale.load()) return true;
        look.lock.lock();
    }
    {
        std::lock_guard<std::mutex> hold(look.lock, std::adopt_lock);
        if (fstat(look.fd, &now) != 0) return false;
        fresh = !look.names_stale && same_look(now, look.st);
        look.st = now; // taken before the names are read: a change meanwhile shows at the next look
        look.names_stale = false;
    }
    if (!fresh) {
        drop_below(rel);
        d.names.clear();
        if (!read_names(d)) return false;
    }
    looked(rel, d);
    return true;
}

// The drive's notification descriptor costs the process some milliseconds at exit, each watch on it
// little: it is taken once the drive has looked often enough in all to pay for it, and from then on
// every directory looked at often is watched.
void NameCache::looked(const std::string& rel, Dir& d) {
    ++d.looks;
    ++looks_;
    if (d.watch >= 0 || d.watch_tried || g_watch_after == 0) return;
    if (notify_fd_ < 0 && looks_ < g_watch_after) return;
    if (d.looks < std::min(kWatchEach, g_watch_after)) return;
    d.watch_tried = true;
    watch(rel, d);
}

// What a file system reports holds for all its directories: asked once a mounted file system.
bool NameCache::reports_changes(const Dir& d) {
    const dev_t dev = d.look->st.st_dev;
    auto known = reports_.find(dev);
    if (known != reports_.end()) return known->second;
    const bool reports = reports_all_changes(d.fd);
    reports_.emplace(dev, reports);
    return reports;
}

void NameCache::watch(const std::string& rel, Dir& d) {
    if (no_watches_ || !reports_changes(d)) return;
    if (notify_fd_ < 0) {
        notify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_fd_ < 0) {
            no_watches_ = true;
            return;
        }
    }
    // Watched before it is looked at again, so that no change falls between the two. The names are
    // read again only when the directory changed since they were known: a directory of a few files
    // is then watched for the price of the watch and one look.
    const int w = inotify_add_watch(notify_fd_, proc_path(d.fd).c_str(), kWatched | IN_ONLYDIR);
    if (w < 0 || watches_.count(w)) return; // the same directory under another name stays unwatched
    DirLook& look = *d.look;
    std::lock_guard<std::mutex> hold(look.lock);
    struct stat now {};
    if (fstat(look.fd, &now) != 0) {
        inotify_rm_watch(notify_fd_, w);
        return;
    }
    if (look.names_stale || !same_look(now, look.st)) {
        d.names.clear();
        if (!read_names(d)) {
            inotify_rm_watch(notify_fd_, w);
            return;
        }
    }
    look.st = now;
    look.names_stale = false;
    d.watch = w;
    watches_[w] = rel;
}

const NameCache::Dir* NameCache::dir(const std::string& rel) {
    auto it = dirs_.find(rel);
    if (it != dirs_.end()) {
        if (current(rel, it->second)) return &it->second;
        drop(rel);
        return nullptr;
    }
    if (root_fd_ < 0) return nullptr;
    if (dirs_.size() >= most_dirs()) {
        // Full: start again from the root, which the next walk caches first.
        drop_all();
        if (!rel.empty()) return nullptr;
    }
    auto look = std::make_shared<DirLook>();
    if (rel.empty()) {
        look->fd = root_fd_;
        look->owns_fd = false;
    } else {
        // Only below a cached directory, and never through a link: its target could change unseen.
        size_t slash = rel.rfind('/');
        auto parent = dirs_.find(slash == std::string::npos ? std::string() : rel.substr(0, slash));
        if (parent == dirs_.end()) return nullptr;
        const std::string base = slash == std::string::npos ? rel : rel.substr(slash + 1);
        look->fd = openat(parent->second.fd, base.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (look->fd < 0) return nullptr;
    }
    Dir d;
    d.fd = look->fd;
    if (fstat(d.fd, &look->st) != 0) return nullptr;
    d.look = std::move(look);
    if (!read_names(d)) return nullptr;
    d.seen = syncs_;
    Dir& made = dirs_[rel] = std::move(d);
    looked(rel, made);
    return &made;
}

bool NameCache::change(const std::string& dir_rel, const std::string& removed, const std::string& added,
                       const std::function<bool()>& act) {
    auto it = dirs_.find(dir_rel);
    if (it == dirs_.end()) return act();
    Dir& d = it->second;
    {
        DirLook& look = *d.look;
        std::lock_guard<std::mutex> hold(look.lock);
        struct stat before {};
        const bool known = fstat(look.fd, &before) == 0 && same_look(before, look.st);
        if (!act()) return false;
        // Another program was there too: the names are read again at the next look.
        if (!known || fstat(look.fd, &look.st) != 0) look.names_stale = true;
    }
    // A directory replaced, moved or removed: what was cached below that name is stale.
    for (const std::string* name : {&removed, &added}) {
        if (name->empty()) continue;
        drop(join(dir_rel, *name));
        if (name == &removed)
            remove_name(d.names, *name);
        else
            add_name(d.names, *name);
    }
    return true;
}

void NameCache::expect(const std::string& dir_rel, const std::string& host) {
    auto it = dirs_.find(dir_rel);
    if (it != dirs_.end()) add_name(it->second.names, host);
}

bool NameCache::twin(const std::string& dir_rel, const std::string& host) {
    sync();
    const Dir* d = dir(dir_rel);
    std::string dos;
    if (!d || !dos_name_from_host(host, dos)) return false;
    auto it = d->names.find(dos);
    return it != d->names.end() && it->second.size() > 1;
}

std::shared_ptr<DirLook> NameCache::look(const std::string& dir_rel) const {
    auto it = dirs_.find(dir_rel);
    return it == dirs_.end() ? nullptr : it->second.look;
}
