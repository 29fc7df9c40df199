// A drive that a trial run works on without changing it. Every change lands in a private host folder
// (the upper drive) whose entries stand in place of the real drive's; a file is copied up before it is
// changed, and the names removed are remembered, which hides what the real drive holds under them. A
// file opened only for reading is read where it is, until something would change it: then the handle
// is moved onto the copy, at the same place. The run reads back what it wrote, as on the real drive. Free
// space is the real drive's less what the changes add, so that a space check answers as it would for real.
#pragma once

#include "platform/drives/drive.h"
#include "platform/drives/local_drive.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

// A file read through the drive it is on, piece by piece into take, which answers false to stop
// (InsufficientDiskSpace then).
DosError drive_read_each(Drive& drive, const std::string& path,
                         const std::function<bool(const char*, size_t)>& take);

class OverlayDrive final : public Drive {
  public:
    // upper_dir: an empty host folder of the overlay's own, outside every drive.
    OverlayDrive(std::unique_ptr<Drive> lower, const std::string& upper_dir);

    bool usable() const { return upper_->usable(); }
    // The drive as it is, which the overlay never writes.
    Drive& lower() { return *lower_; }
    // The drive back, in the state the run has put it (a disk taken out, ...); the overlay is done.
    std::unique_ptr<Drive> release_lower() {
        lower_->profile() = profile();
        return std::move(lower_);
    }
    // Bytes the changes add to the drive (negative when they free some).
    int64_t added() const { return upper_bytes_ - shadowed_; }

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
    void charge(int64_t bytes) override { upper_bytes_ += bytes; }
    // Where the real run would have the entry, whether or not it is there yet.
    std::string host_path(const std::string& path) override;
    bool geometry(DriveGeometry& geometry) override;
    void before_time_set(const std::string& path, int fd) override;

  private:
    bool hidden(const std::string& path) const;
    bool in_upper(const std::string& path, DriveEntry* entry = nullptr);
    bool merged_dir(const std::string& path);
    DosError missing(const std::string& path);
    // Makes the entry's upper copy (a whole tree for a directory when deep) and the directories above
    // it; nothing to do when the name is new, as long as its directory is there.
    DosError bring_up(const std::string& path, bool deep = false);
    DosError copy_file_up(const std::string& path, const DriveEntry& entry);
    DosError copy_dir_up(const std::string& path, const DriveEntry& entry, bool deep);
    DosError move(const std::string& from, const std::string& to, bool replace);
    // Lower entries in a directory that DOS cannot see (host names that are no 8.3 names).
    bool has_unseen_entries(const std::string& dir);
    // The handles reading the real file are moved onto its copy.
    void move_readers(const std::string& path);

    // A descriptor handed out for reading a real file, with the file it was opened on: DOS closes it
    // without telling the drive, and a later open may reuse the number.
    struct Reader {
        int fd;
        dev_t dev;
        ino_t ino;
    };
    std::unique_ptr<Drive> lower_;
    std::unique_ptr<LocalDrive> upper_;
    std::set<std::string> removed_; // names removed from the drive: the real entries under them are gone
    std::map<std::string, std::vector<Reader>> readers_;
    int64_t upper_bytes_ = 0; // the bytes of the upper files
    int64_t shadowed_ = 0;    // the bytes of the real files they stand for
};
