// One DOS drive: what DOS asks of a disk, in DOS terms. Paths are the drive's canonical DOS paths
// ("\" or "\DIR\NAME.EXT", upper case, 8.3 components), as the canonicaliser produces them.
#pragma once

#include "platform/dos/dos.h"
#include "platform/drives/write_behind.h"
#include "platform/machine/machine.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

// A directory entry as find-first reports it.
struct DriveEntry {
    char name[13]; // "NAME.EXT", NUL-terminated
    uint8_t attr;
    uint16_t time, date;
    uint32_t size;
};

// A new file that the drive makes on the host only once it is closed (write_behind.h): its data waits
// here meanwhile. fd becomes the host descriptor when the drive had to make it sooner.
struct LaterFile {
    std::string dos_path; // canonical, on the drive
    std::string rel;      // host path below the drive's root
    LaterData data;
    uint32_t pos = 0;
    size_t room = 0;        // host bytes counted off for it so far
    uint64_t room_look = 0; // the drive's look at the host's room when it was last counted off
    size_t room_last = 0;   // and how much then
    int fd = -1;
};

// A file a drive keeps itself instead of handing out a host descriptor (a file on a disk image). pos is
// the handle's position; DOS moves it, the drive only reads and writes there.
class DriveFile {
  public:
    virtual ~DriveFile() = default;
    virtual DosError read(void* out, uint16_t count, uint16_t& done) = 0;
    // A write of zero bytes sets the end of the file at pos; a full disk writes short with no error.
    virtual DosError write(const void* in, uint16_t count, uint16_t& done) = 0;
    virtual uint32_t size() = 0;
    virtual DosError commit() = 0;
    virtual void get_time(uint16_t& date, uint16_t& time) = 0;
    virtual void set_time(uint16_t date, uint16_t time) = 0;
    virtual DosError close() = 0;
    uint32_t pos = 0;
};

// Cluster figures of a drive that has its own (an image's FAT), for the free-space call.
struct DriveGeometry {
    uint16_t sectors_per_cluster = 0, bytes_per_sector = 0;
    uint32_t total_clusters = 0, free_clusters = 0;
};

class Drive {
  public:
    explicit Drive(const DriveProfile& profile) : profile_(profile) {}
    virtual ~Drive() = default;
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    const DriveProfile& profile() const { return profile_; }
    DriveProfile& profile() { return profile_; }

    // The entry a path names: FileNotFound when the last name is missing (and for the root, which is
    // no entry), PathNotFound when a directory on the way is.
    virtual DosError find(const std::string& path, DriveEntry& entry) = 0;
    // The path names an existing directory (the root among them); its attributes are not asked for.
    virtual bool is_dir(const std::string& path) {
        DriveEntry entry{};
        return path.size() <= 1 || (find(path, entry) == DosError::None && (entry.attr & kAttrDirectory));
    }
    // Every visible entry of a directory, "." and ".." first below the root.
    virtual DosError list(const std::string& dir, std::vector<DriveEntry>& entries) = 0;
    // Host file descriptors of opened files; mode is the DOS access mode (0-2).
    virtual DosError open(const std::string& path, uint8_t mode, int& fd) = 0;
    virtual DosError create(const std::string& path, uint8_t attr, bool must_be_new, int& fd) = 0;
    virtual DosError remove(const std::string& path) = 0;
    virtual DosError rename(const std::string& from, const std::string& to) = 0;
    // rename, with an existing file under to replaced in the same step.
    virtual DosError replace(const std::string& from, const std::string& to) = 0;
    virtual DosError make_dir(const std::string& path) = 0;
    virtual DosError remove_dir(const std::string& path) = 0;
    virtual DosError get_attr(const std::string& path, uint8_t& attr) = 0;
    virtual DosError set_attr(const std::string& path, uint8_t attr) = 0;
    // Capacity and free bytes, as enforced when the profile sets them.
    virtual void space(uint64_t& total, uint64_t& free) = 0;
    // Bytes a write may still add when the profile sets the free space; -1 when the host decides.
    virtual int64_t free_limit() = 0;
    // A file on this drive grew (or shrank, negative) by bytes through DOS.
    virtual void charge(int64_t bytes) = 0;
    // The host path of a DOS directory or file, for running programs; "" when it cannot be reached.
    virtual std::string host_path(const std::string& path) = 0;
    // Where the run record says a DOS path lies on the host: its host path, unless the drive keeps its
    // files where no host path reaches them.
    virtual std::string record_path(const std::string& path) { return host_path(path); }

    // A handle's date is about to be set through its descriptor fd, which may have been opened only for
    // reading: a drive that must not be changed puts a copy of its own under the same descriptor first.
    virtual void before_time_set(const std::string& path, int fd) { (void)path, (void)fd; }

    // Drives whose files are their own (own_files) answer open and create through these instead.
    virtual bool own_files() const { return false; }
    virtual DosError open_own(const std::string& path, uint8_t mode, std::unique_ptr<DriveFile>& file) {
        (void)path, (void)mode, (void)file;
        return DosError::InvalidFunction;
    }
    virtual DosError create_own(const std::string& path, uint8_t attr, bool must_be_new,
                                std::unique_ptr<DriveFile>& file) {
        (void)path, (void)attr, (void)must_be_new, (void)file;
        return DosError::InvalidFunction;
    }
    virtual bool geometry(DriveGeometry& geometry) {
        (void)geometry;
        return false;
    }

    // Write-behind. create_later takes a create that it can answer without the host (a new name, no
    // attribute bits to store, room on the host) and fills later; false sends the call to create.
    // grow_later says whether the data may grow to end bytes in memory; false: the file is to be made now
    // and written as any other. close_later queues the file, or is false when it must be made here
    // (make_now) and closed as any other; with must it queues it all the same (the host refused it
    // here). make_now makes the file with its data so far and sets later.fd; InsufficientDiskSpace when
    // the host had no room for all of it: the file holds what fitted, as after a short write.
    virtual bool create_later(const std::string& path, uint8_t attr, LaterFile& later) {
        (void)path, (void)attr, (void)later;
        return false;
    }
    virtual bool grow_later(LaterFile& later, size_t end) {
        (void)later, (void)end;
        return false;
    }
    virtual bool close_later(LaterFile& later, bool time_set, time_t when, bool must) {
        (void)later, (void)time_set, (void)when, (void)must;
        return false;
    }
    virtual DosError make_now(LaterFile& later) {
        (void)later;
        return DosError::AccessDenied;
    }

  private:
    DriveProfile profile_;
};
