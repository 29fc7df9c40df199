// The name cache of a drive: for each host directory looked into, its entries folded into DOS names,
// and a descriptor of the directory itself, so that a lookup neither rereads the directory nor walks the
// path again. The kernel's change notifications keep it in step with every change, the drive's own and
// those made behind its back (another program, the user), which the next sync applies in order. A
// directory that cannot be watched (a network file system, no notifications left) is not cached: the
// drive then asks the host every time, as it always did.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class NameCache {
  public:
    struct Dir {
        int fd = -1;    // O_PATH descriptor of the directory
        int watch = -1; // its notification watch
        // DOS name -> the host spellings that fold into it: the upper-case one first, then in byte order.
        std::map<std::string, std::vector<std::string>> names;
    };

    // root_fd: the drive's root directory, which stays the caller's.
    explicit NameCache(int root_fd) : root_fd_(root_fd) {}
    ~NameCache();
    NameCache(const NameCache&) = delete;
    NameCache& operator=(const NameCache&) = delete;

    // Applies the changes reported since the last sync. Every lookup of a DOS call starts here.
    void sync();
    // The cached directory rel ("" = root; host names joined by '/'), read and watched on first use;
    // null when it cannot be cached, and for any directory below one that is not.
    const Dir* dir(const std::string& rel);
    // True when rel is cached, and so an existing directory.
    bool cached(const std::string& rel) const { return dirs_.count(rel) != 0; }

    // Tests: behave as on a file system without change notifications.
    static void force_off(bool on);
    // Tests: cache at most this many directories (0: as many as the descriptor limit allows).
    static void limit_dirs(size_t most);

  private:
    void apply(int watch, uint32_t mask, const std::string& name);
    void drop(const std::string& rel); // rel and everything below it
    void drop_all();
    void forget(const Dir& d); // its descriptor and watch
    bool read_names(Dir& dir);

    int root_fd_;
    int notify_fd_ = -1;
    bool failed_ = false;                       // no notifications here: never cache
    std::unordered_map<std::string, Dir> dirs_; // a directory is cached only while its parent is
    std::map<int, std::string> watches_;
};
