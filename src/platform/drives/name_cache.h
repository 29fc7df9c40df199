// The name cache of a drive: for each host directory looked into, its entries folded into DOS names,
// and a descriptor of the directory itself, so that a lookup neither rereads the directory nor walks the
// path again. A directory's names are trusted while the directory still looks as it did when they were
// read (its inode, size, modification and change times): each DOS call looks once, and the drive's own
// changes, and its writer's, carry the look forward. A directory looked up often on a file system whose
// every change passes through this kernel is watched instead: the kernel's change notifications then
// keep it in step with every change, the drive's own and those made behind its back (another program,
// the user), which the next sync applies in order. The drive watches only once that pays, as ending its
// notifications costs the process some milliseconds at exit.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

// How a cached directory looked when the cache last knew all its names, shared with the drive's writer,
// which makes files there and carries the look forward the same way.
struct DirLook {
    std::mutex lock;
    int fd = -1;         // the directory (O_PATH), the look's own
    bool owns_fd = true; // false for the drive's root, which is the drive's
    struct stat st {};   // as last seen by the cache, the drive or its writer
    // Another program changed it since the cache read its names: they are to be read again (unless the
    // kernel's reports keep them).
    std::atomic<bool> names_stale{false};
    ~DirLook();
};

class NameCache {
  public:
    struct Dir {
        int fd = -1;    // O_PATH descriptor of the directory (look's)
        int watch = -1; // its notification watch, once it has one
        std::shared_ptr<DirLook> look;
        uint64_t seen = 0;        // the sync when it was last looked at
        uint32_t looks = 0;       // syncs it was looked at in, until it is watched
        bool watch_tried = false; // a watch was asked for (once: the file system may give none)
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
    // The cached directory rel ("" = root; host names joined by '/'), read on first use and read again
    // when it no longer looks as it did; null when it cannot be read, and for any directory below one
    // that is not cached.
    const Dir* dir(const std::string& rel);
    // True when rel is cached, and so an existing directory.
    bool cached(const std::string& rel) const { return dirs_.count(rel) != 0; }
    // The drive changes entries of the cached directory dir_rel: act does it on the host (true when it
    // did); the names follow, removed going and added coming ("" for none).
    bool change(const std::string& dir_rel, const std::string& removed, const std::string& added,
                const std::function<bool()>& act);
    // A file the writer is to make there: known to the names from now on.
    void expect(const std::string& dir_rel, const std::string& host);
    // The entry host of dir_rel has another spelling of the same DOS name beside it on the host.
    bool twin(const std::string& dir_rel, const std::string& host);
    // The look of a cached directory, for the writer; null when it is not cached.
    std::shared_ptr<DirLook> look(const std::string& dir_rel) const;

    // Looks at directories, in all, before the drive watches any: its notification descriptor pays
    // only when it saves many looks, as the process waits for the kernel to end it at exit. From then
    // on a directory looked at in kWatchEach syncs is watched: the watch and one look cost about
    // two looks, and a directory looked at twice is mostly looked at many times more.
    static constexpr uint32_t kWatchAfter = 4096;
    static constexpr uint32_t kWatchEach = 2;
    // Tests: watch once the drive has looked this many times (a directory once it has been looked at
    // in as many syncs, kWatchEach at most; 0: never, as on a file system without change notifications).
    static void watch_after(uint32_t syncs);
    // Tests: cache at most this many directories (0: as many as the descriptor limit allows).
    static void limit_dirs(size_t most);

  private:
    void apply(int watch, uint32_t mask, const std::string& name);
    void drop(const std::string& rel); // rel and everything below it
    void drop_below(const std::string& rel);
    void drop_all();
    void forget(const Dir& d); // its descriptor and watch
    bool read_names(Dir& dir);
    void looked(const std::string& rel, Dir& d); // counts a look, and watches d when it pays
    bool current(const std::string& rel, Dir& d);
    void watch(const std::string& rel, Dir& d);
    bool reports_changes(const Dir& d); // its file system reports every change to it

    int root_fd_;
    int notify_fd_ = -1;
    bool no_watches_ = false; // no notifications here: never watch
    uint64_t syncs_ = 1;
    uint64_t looks_ = 0;                        // at all directories, until the drive watches
    std::unordered_map<std::string, Dir> dirs_; // a directory is cached only while its parent is
    std::map<int, std::string> watches_;
    std::map<dev_t, bool> reports_; // for each file system met: whether it reports every change
};

// Where a file is made in a directory of the cache, from the writer's thread: act makes it on the host
// (0, or the errno), and the look is carried forward. With a look that another program changed
// meanwhile, a second spelling of name's DOS name found beside it undoes act and gives EEXIST.
int dir_look_make(DirLook& look, const std::string& name, const std::function<int()>& act,
                  const std::function<void()>& undo);
