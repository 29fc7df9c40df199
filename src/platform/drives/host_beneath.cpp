// Opening host files below a drive's root so that neither ".." nor a link can lead outside it.
#include "platform/drives/host_beneath.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// Opens paths relative to a root descriptor, with a single openat2 call where a probe finds it
// usable and otherwise by resolving the components one at a time. The walk keeps the components
// still to visit in one list and the real directory names already passed in another, while its
// current descriptor stands for the second list. Failures come back as -1 with errno, so errno is
// saved around each close that could overwrite it.
bool g_force_walk = false;

long try_openat2(int dir, const char* path, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return syscall(SYS_openat2, dir, path, &how, sizeof how);
}

// Older kernels lack openat2 (ENOSYS); some sandboxes refuse unknown calls (EPERM). Asked once.
// Asked from the write-behind thread too: both may ask at once and find the same answer.
bool have_openat2(int root_fd) {
    // -1 is not asked yet, 0 no, 1 yes. Relaxed order is enough because the value guards no other
    // data.
    static std::atomic<int> known = -1;
    if (known.load(std::memory_order_relaxed) < 0) {
        long fd = try_openat2(root_fd, ".", O_PATH, 0);
        // Any other error still proves that the call exists, so it does not switch to the walk.
        known.store(fd >= 0 || (errno != ENOSYS && errno != EPERM), std::memory_order_relaxed);
        if (fd >= 0) close(static_cast<int>(fd));
    }
    return known.load(std::memory_order_relaxed) == 1;
}

constexpr int kMaxLinks = 40;

// Empty components vanish: "a//b/" gives a and b, and "" gives nothing, which the walk takes as
// the root.
std::deque<std::string> split(const std::string& path) {
    std::deque<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Opens the directory that the resolved components name, below the root, following no link.
int open_resolved(int root_fd, const std::vector<std::string>& resolved) {
    // A fresh descriptor of the root, so that callers can close what they get without closing
    // root_fd.
    int fd = openat(root_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& part : resolved) {
        if (fd < 0) return -1;
        int next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int saved = errno;
        close(fd);
        errno = saved;
        fd = next;
    }
    return fd;
}

int walk_open(int root_fd, const std::string& rel, int flags, mode_t mode) {
    std::deque<std::string> pending = split(rel);
    std::vector<std::string> resolved;
    int links = 0;
    int dir = open_resolved(root_fd, resolved);
    auto fail = [&](int error) {
        if (dir >= 0) close(dir);
        errno = error;
        return -1;
    };
    while (!pending.empty()) {
        if (dir < 0) return -1;
        std::string part = pending.front();
        pending.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            if (resolved.empty()) return fail(EXDEV);
            resolved.pop_back();
            close(dir);
            // Reopened from the root by name instead of through "..": a directory moved meanwhile
            // could have a parent outside the root.
            dir = open_resolved(root_fd, resolved);
            continue;
        }
        struct stat st {};
        bool exists = fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && S_ISLNK(st.st_mode)) {
            // Counted over the whole walk, so links that point at each other end with ELOOP.
            if (++links > kMaxLinks) return fail(ELOOP);
            char target[PATH_MAX];
            ssize_t n = readlinkat(dir, part.c_str(), target, sizeof target - 1);
            if (n < 0) return fail(errno);
            target[n] = 0;
            if (target[0] == '/') return fail(EXDEV);
            std::deque<std::string> more = split(target);
            // The target takes the link's place ahead of what remains: for "l/f" with l pointing
            // to "x/y", pending becomes x, y, f. The current directory stays, as a relative target
            // starts from the one holding the link.
            pending.insert(pending.begin(), more.begin(), more.end());
            continue;
        }
        // The last name may be missing, since flags can ask to create it. O_NOFOLLOW covers a link
        // put there after the fstatat.
        if (pending.empty()) {
            int fd = openat(dir, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
            int saved = errno;
            close(dir);
            errno = saved;
            return fd;
        }
        if (!exists) return fail(ENOENT);
        if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
        int next = openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int saved = errno;
        close(dir);
        dir = next;
        errno = saved;
        resolved.push_back(part);
    }
    if (dir < 0) return -1;
    // The path named the root or a directory reached through links: open that directory itself.
    int fd = openat(dir, ".", flags | O_CLOEXEC, mode);
    int saved = errno;
    close(dir);
    errno = saved;
    return fd;
}

} // namespace

void beneath_force_walk(bool on) {
    g_force_walk = on;
}

int beneath_open(int root_fd, const std::string& rel, int flags, mode_t mode) {
    if (!g_force_walk && have_openat2(root_fd))
        return static_cast<int>(try_openat2(root_fd, rel.empty() ? "." : rel.c_str(), flags, mode));
    return walk_open(root_fd, rel, flags, mode);
}

int beneath_unlink(int root_fd, const std::string& rel) {
    const size_t slash = rel.rfind('/');
    // Only the parent is resolved; unlinkat then removes the last name itself, even if it is a
    // link.
    const int dir = beneath_open(root_fd, slash == std::string::npos ? std::string() : rel.substr(0, slash),
                                 O_PATH | O_DIRECTORY);
    if (dir < 0) return errno;
    const int error =
        unlinkat(dir, rel.c_str() + (slash == std::string::npos ? 0 : slash + 1), 0) == 0 ? 0 : errno;
    close(dir);
    return error;
}
