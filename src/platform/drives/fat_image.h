// A drive on a FAT12/FAT16 disk image: a floppy image or a partition of a hard-disk image, behind the
// same interface as a host directory. Its files are its own (no host descriptor), with DOS's own
// attributes and date stamps; nothing of the image can be started as a host program.
#pragma once

#include "platform/drives/drive.h"

#include <memory>

class FatDisk;

class ImageDrive final : public Drive {
  public:
    explicit ImageDrive(const DriveProfile& profile);
    ~ImageDrive() override;

    // The image is mounted and locked; otherwise problem says why not.
    bool usable() const { return usable_; }
    const std::string& problem() const { return problem_; }
    // The volume's first byte in the image: 0 for a floppy image, the partition's start otherwise.
    uint64_t volume_start() const;

    DosError find(const std::string& path, DriveEntry& entry) override;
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
    int64_t free_limit() override { return -1; }
    void charge(int64_t) override {}
    std::string host_path(const std::string&) override { return ""; }
    // The image and the path inside it, as mtools names it: "/srv/pc/c.img::/STARS/README.TXT", with
    // ":partition=2" after the image for a partition chosen by number.
    std::string record_path(const std::string& path) override;
    bool own_files() const override { return true; }
    DosError open_own(const std::string& path, uint8_t mode, std::unique_ptr<DriveFile>& file) override;
    DosError create_own(const std::string& path, uint8_t attr, bool must_be_new,
                        std::unique_ptr<DriveFile>& file) override;
    bool geometry(DriveGeometry& geometry) override;

  private:
    DosError move(const std::string& from, const std::string& to, bool replace);

    std::shared_ptr<FatDisk> disk_; // shared with the open files, which may outlive the drive
    bool usable_ = false;
    std::string problem_;
};

// Checks that a file is an image a drive can be made on (for the profile's checks); false with what is
// wrong.
bool image_drive_check(const std::string& file, int partition, std::string& problem);
