// A drive on a host directory. DOS names are looked up without regard to case among the host names
// that are valid 8.3 names (others are invisible); new names are created in upper case. Every host
// access goes through beneath_open, so nothing outside the directory is reachable.
#pragma once

#include "platform/drives/drive.h"
#include "platform/drives/name_cache.h"

#include <memory>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class LocalDrive final : public Drive {
  public:
    explicit LocalDrive(const DriveProfile& profile);
    ~LocalDrive() override;

    bool usable() const { return root_fd_ >= 0; }
    // Another drive's host directory lies inside this one's, or around it: each sees the other's files
    // written behind.
    void share_host(LocalDrive& other) { shares_.push_back(&other); }
    // Tests and the profile: new files go to the host at once.
    void set_write_behind(bool on) { write_behind_ = on; }
    // The drive's number (0 = A:), for the write faults it raises.
    void set_index(uint8_t index) { index_ = index; }

    DosError find(const std::string& path, DriveEntry& entry) override;
    bool is_dir(const std::string& path) override;
    DosError list(const std::string& dir, std::vector<DriveEntry>& entries) override;
    DosError open(const std::string& path, uint8_t mode, int& fd) override;
    DosError create(const std::string& path, uint8_t attr, bool must_be_new, int& fd) override;
    DosError remove(const std::string& path) override;
    DosError rename(const std::string& from, const std::string& to) override;
    DosError replace(const std::string& from, const std::string& to) override;
    DosError make_dir(const std::string& path) override;
    DosError remove_dir(const std::string& path) override;
    DosError get_attr(const std::string& path, uint8_t& attr) override;
    DosError set_attr(const std::string& path, uint8_t attr) override;
    void space(uint64_t& total, uint64_t& free) override;
    int64_t free_limit() override;
    void charge(int64_t bytes) override;
    std::string host_path(const std::string& path) override;
    bool create_later(const std::string& path, uint8_t attr, LaterFile& later) override;
    bool grow_later(LaterFile& later, size_t end) override;
    bool close_later(LaterFile& later, bool time_set, time_t when, bool must) override;
    DosError make_now(LaterFile& later) override;

  private:
    // Where a DOS path leads on the host.
    struct Place {
        std::string parent_rel; // host path of the directory holding it ("" = root)
        std::string host_name;  // the host entry, or the upper-case name to create
        bool exists = false;
        bool is_root = false;
        bool direct = false; // found in a cached directory, and no link
        struct stat st {};
        std::string rel() const { return parent_rel.empty() ? host_name : parent_rel + "/" + host_name; }
    };
    // What the caller needs to know of the entry: the host's answer, or whether it is a directory (any
    // cached one is, without asking the host).
    enum class Need : uint8_t { Host, Kind };
    DosError locate(const std::string& path, Place& place, Need need = Need::Host);
    DosError walk(const std::string& path, Place& place, Need need);
    bool lookup(const std::string& dir_rel, const std::string& name, std::string& host, struct stat& st,
                bool* direct = nullptr, bool kind_only = false);
    uint8_t attr_of(const Place& place, bool& ok);
    bool descend(std::string& dir, const std::string& name);
    bool stat_in(const NameCache::Dir& dir, const std::string& dir_rel, const std::string& host,
                 struct stat& st, bool* direct = nullptr);
    bool stat_rel(const std::string& rel, struct stat& st);
    bool entry_of(const std::string& rel, const std::string& name, const struct stat& st, DriveEntry& entry);
    std::pair<int, bool> open_parent(const Place& place);
    uint8_t attr_at(const std::string& rel, const struct stat& st, bool& ok);
    DosError move(const std::string& from, const std::string& to, bool replace);
    bool writable_mapping() const { return !profile().read_only; }
    // Waits for the files written behind (also the drives' sharing its host files with others); false,
    // after a write fault, while the host refuses one.
    bool settle(bool others = false);
    bool room_for(size_t bytes, int files);
    bool may_write_in(const std::string& dir_rel, const NameCache::Dir& dir);
    bool writes_behind() const;
    bool new_name_behind(const Place& place);
    std::string dos_path_of(const std::string& path) const; // "C:\DIR\NAME", for the write fault's word

    int root_fd_ = -1;
    std::unique_ptr<NameCache> names_;
    std::unique_ptr<WriteBehind> writer_; // while root_fd_ is open
    int64_t free_ = -1;                   // enforced free bytes, -1 = not enforced
    // Write-behind: files open for it, files queued (by DOS path), directories the host lets us write
    // in, and host bytes and files that may still be queued before the host's free space is read again.
    std::unordered_map<std::string, LaterFile*> open_later_;
    std::unordered_set<std::string> queued_;
    std::unordered_set<std::string> writable_dirs_;
    int64_t room_ = 0, files_room_ = 0;
    uint64_t room_look_ = 0; // looks at the host's room so far
    uint8_t index_ = 0;
    bool write_behind_ = true;
    std::vector<LocalDrive*> shares_;
};
