// The name cache of a drive: for each host directory looked into, its entries folded into DOS names,
// and a descriptor of the directory itself, so that a lookup neither rereads the directory nor walks the
// path again. The kernel's change notifications keep it in step with every change, the drive's own and
// those made behind its back (another program, the user), which the next sync applies in order. A
// directory that cannot be watched (a network file system, no notifications left) is not cached: the
// drive then asks the host every time, as it always did.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// Directories the drive's threads have made, watched and read there, for the cache to take in at its
// next sync: the program's thread then neither reads nor watches them itself.
struct MadeDirs {
    struct Made {
        std::string rel;
        int fd = -1;
        int watch = -1;
        std::vector<std::string> hosts; // its entries when it was read, after the watch began
    };
    std::mutex lock;    // held from the watch to the hand-over, so that a report on it finds it handed over
    int notify_fd = -1; // the cache's; -1 once the cache is gone
    std::vector<Made> made;
    // Handed over or being handed over: the cache takes the lock only then.
    std::atomic<size_t> busy{0};
    // From the threads, once rel (base in parent_fd) is made.
    void add(int parent_fd, const std::string& rel, const std::string& base);
};

class NameCache {
  public:
    struct Dir {
        int fd = -1;        // O_PATH descriptor of the directory; -1 while it is being made behind, when
                            // nothing is in it but what the drive put there, which names holds
        int watch = -1;     // its notification watch
        bool fresh = false; // taken in from the threads: its parent's report of its making is still to come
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

    // A new directory rel, empty, that the drive's threads will make; its parent is cached.
    void add_behind(const std::string& rel);
    bool behind(const std::string& rel) const;
    bool any_behind() const { return !behind_.empty(); }
    // Where the threads hand over the directories they make.
    std::shared_ptr<MadeDirs> made_dirs() const { return made_; }
    // The threads have made them: taken in as they handed them over, the rest forgotten and read from the
    // host when next asked for.
    void drop_behind();
    // A change was reported that would drop a directory still being made behind: the drive waits for
    // its threads first, and the next sync applies it.
    bool wants_settle() const { return !deferred_.empty(); }

    // Tests: behave as on a file system without change notifications.
    static void force_off(bool on);
    // Tests: cache at most this many directories (0: as many as the descriptor limit allows).
    static void limit_dirs(size_t most);

  private:
    struct Change {
        int watch;
        uint32_t mask;
        std::string name;
    };
    void apply(int watch, uint32_t mask, const std::string& name);
    bool holds_behind(const std::string& rel) const; // rel, or a directory below it, is made behind
    void drop(const std::string& rel);               // rel and everything below it
    void drop_all();
    void forget(const Dir& d); // its descriptor and watch
    bool read_names(Dir& dir);
    bool adopt(); // takes in what the threads handed over; true when there was anything

    int root_fd_;
    int notify_fd_ = -1;
    bool failed_ = false;                       // no notifications here: never cache
    std::unordered_map<std::string, Dir> dirs_; // a directory is cached only while its parent is
    std::map<int, std::string> watches_;
    std::set<std::string> behind_; // the directories made behind, in order, for the ones below a name
    size_t fresh_ = 0;             // directories taken in whose making is still to be reported
    std::vector<Change> deferred_; // reported while they stood in the way, in order
    std::shared_ptr<MadeDirs> made_ = std::make_shared<MadeDirs>();
};
