// The drive on a disk image: DOS's questions answered from the FAT volume, and the handles of its files.
#include "platform/drives/fat_image.h"

#include "platform/drives/fat_disk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

class ImageFile final : public DriveFile {
  public:
    ImageFile(std::shared_ptr<FatDisk> disk, std::shared_ptr<FatNode> node)
        : disk_(std::move(disk)), node_(std::move(node)) {}
    ~ImageFile() override { close(); }

    DosError read(void* out, uint16_t count, uint16_t& done) override {
        done = 0;
        if (!node_) return DosError::InvalidHandle;
        DosError e = disk_->read(*node_, pos, out, count, done);
        pos += done;
        return e;
    }
    DosError write(const void* in, uint16_t count, uint16_t& done) override {
        done = 0;
        if (!node_) return DosError::InvalidHandle;
        DosError e = disk_->write(*node_, pos, in, count, done);
        pos += done;
        return e;
    }
    uint32_t size() override { return node_ ? node_->size : 0; }
    DosError commit() override {
        if (!node_) return DosError::InvalidHandle;
        DosError e = disk_->commit(*node_);
        if (e == DosError::None) disk_->volume.sync();
        return e;
    }
    void get_time(uint16_t& date, uint16_t& time) override {
        if (!node_) return;
        date = node_->entry.date;
        time = node_->entry.time;
        if (node_->changed && !node_->time_set) fat_stamp_now(date, time);
    }
    void set_time(uint16_t date, uint16_t time) override {
        if (!node_) return;
        node_->entry.date = date;
        node_->entry.time = time;
        node_->time_set = true;
        node_->changed = true;
    }
    DosError close() override {
        if (!node_) return DosError::None;
        DosError e = disk_->commit(*node_);
        disk_->release(*node_);
        node_.reset();
        return e;
    }

  private:
    std::shared_ptr<FatDisk> disk_;
    std::shared_ptr<FatNode> node_;
};

DriveEntry drive_entry(const FatEntry& e, const std::string& name) {
    DriveEntry out{};
    std::snprintf(out.name, sizeof out.name, "%s", name.c_str());
    out.attr = e.attr;
    out.time = e.time;
    out.date = e.date;
    out.size = e.attr & kAttrDirectory ? 0 : e.size;
    return out;
}

bool refuse_writes(const FatDisk& disk) {
    return !disk.volume.writable();
}

} // namespace

ImageDrive::ImageDrive(const DriveProfile& profile) : Drive(profile), disk_(std::make_shared<FatDisk>()) {
    // Tests end the run at the N-th image write, as a kill would, to see what such a run leaves.
    static const bool armed = [] {
        const char* at = std::getenv("PAKVERO_IMAGE_KILL");
        if (at && *at) fat_write_fault_arm(static_cast<uint32_t>(std::strtoul(at, nullptr, 10)), true);
        return true;
    }();
    (void)armed;
    usable_ = disk_->volume.mount(profile.image_file, profile.partition, !profile.read_only, problem_);
    // An image that went bad since the profile was checked reads as a drive with no disk.
    if (!usable_) this->profile().no_disk = true;
    // An image the host lets us only read is a write-protected disk.
    if (usable_ && !disk_->volume.writable()) this->profile().write_protected = true;
}

ImageDrive::~ImageDrive() = default;

uint64_t ImageDrive::volume_start() const {
    return disk_->volume.layout().base;
}

std::string ImageDrive::record_path(const std::string& path) {
    std::string inside = path;
    std::replace(inside.begin(), inside.end(), '\\', '/');
    const int partition = profile().partition;
    return profile().image_file + (partition ? ":partition=" + std::to_string(partition) : "") +
           "::" + inside;
}

bool image_drive_check(const std::string& file, int partition, std::string& problem) {
    FatVolume volume;
    return volume.mount(file, partition, false, problem);
}

DosError ImageDrive::find(const std::string& path, DriveEntry& entry) {
    FatPlace place;
    DosError e = disk_->locate(path, place);
    if (e != DosError::None) return e;
    if (place.is_root || !place.exists) return DosError::FileNotFound;
    entry = drive_entry(place.entry, place.name);
    return DosError::None;
}

DosError ImageDrive::list(const std::string& dir, std::vector<DriveEntry>& entries) {
    std::vector<FatEntry> found;
    std::vector<std::string> names;
    DosError e = disk_->list(dir, found, names);
    if (e != DosError::None) return e;
    for (size_t i = 0; i < found.size(); ++i) entries.push_back(drive_entry(found[i], names[i]));
    return DosError::None;
}

// Files on the image have no host descriptor: DOS asks open_own and create_own instead.
DosError ImageDrive::open(const std::string&, uint8_t, int&) {
    return DosError::AccessDenied;
}

DosError ImageDrive::create(const std::string&, uint8_t, bool, int&) {
    return DosError::AccessDenied;
}

DosError ImageDrive::open_own(const std::string& path, uint8_t mode, std::unique_ptr<DriveFile>& file) {
    FatPlace place;
    DosError e = disk_->locate(path, place);
    if (e != DosError::None) return e;
    if (place.is_root || !place.exists) return DosError::FileNotFound;
    if (place.entry.attr & (kAttrDirectory | kAttrVolume)) return DosError::AccessDenied;
    if (mode != kOpenRead && ((place.entry.attr & kAttrReadOnly) || refuse_writes(*disk_)))
        return DosError::AccessDenied;
    file = std::make_unique<ImageFile>(disk_, disk_->node(*place.dir, place.slot, place.entry));
    return DosError::None;
}

DosError ImageDrive::create_own(const std::string& path, uint8_t attr, bool must_be_new,
                                std::unique_ptr<DriveFile>& file) {
    FatPlace place;
    DosError e = disk_->locate(path, place);
    if (e != DosError::None) return e;
    if (place.is_root) return DosError::AccessDenied;
    if (refuse_writes(*disk_)) return DosError::AccessDenied;
    attr &= kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
    if (place.exists) {
        if (must_be_new) return DosError::FileExists;
        if ((place.entry.attr & (kAttrDirectory | kAttrVolume | kAttrReadOnly)) ||
            disk_->is_open(*place.dir, place.slot))
            return DosError::AccessDenied;
        // The old file stays on the disk, whole, until the new one's entry takes its place.
        auto node = disk_->node(*place.dir, place.slot, place.entry);
        // A damaged chain is left as it is: freeing it might free another file's clusters.
        if (!node->damaged) node->retired = node->chain;
        node->damaged = false;
        node->chain.clear();
        node->fresh.clear();
        node->size = 0;
        node->entry.attr = attr;
        node->changed = true;
        file = std::make_unique<ImageFile>(disk_, std::move(node));
        return DosError::None;
    }
    FatEntry entry{};
    if (!fat_name_pack(place.name, entry.name)) return DosError::PathNotFound;
    entry.attr = attr;
    fat_stamp_now(entry.date, entry.time);
    size_t slot = 0;
    // The entry reaches the disk at the close, after the file's data and chain.
    if ((e = disk_->add_entry(*place.dir, entry, slot, false)) != DosError::None) return e;
    auto node = disk_->node(*place.dir, slot, entry);
    node->changed = true;
    file = std::make_unique<ImageFile>(disk_, std::move(node));
    return DosError::None;
}

DosError ImageDrive::remove(const std::string& path) {
    FatPlace place;
    DosError e = disk_->locate(path, place);
    if (e != DosError::None) return e;
    if (place.is_root || !place.exists || (place.entry.attr & (kAttrDirectory | kAttrVolume)))
        return DosError::FileNotFound;
    if ((place.entry.attr & kAttrReadOnly) || refuse_writes(*disk_) || disk_->is_open(*place.dir, place.slot))
        return DosError::AccessDenied;
    // The entry goes first: no entry is left naming clusters that are free.
    if ((e = disk_->drop_entry(*place.dir, place.slot)) != DosError::None) return e;
    return disk_->free_chain(place.entry.cluster);
}

DosError ImageDrive::move(const std::string& from, const std::string& to, bool replace) {
    FatPlace a, b;
    DosError e = disk_->locate(from, a);
    if (e != DosError::None) return e;
    if (a.is_root || !a.exists) return DosError::FileNotFound;
    if ((e = disk_->locate(to, b)) != DosError::None) return e;
    if (b.is_root || refuse_writes(*disk_) || (a.entry.attr & kAttrVolume)) return DosError::AccessDenied;
    if (disk_->is_open(*a.dir, a.slot)) return DosError::AccessDenied;
    const bool dir = a.entry.attr & kAttrDirectory;
    FatEntry moved = a.entry;
    if (b.exists) {
        if (b.dir == a.dir && b.slot == a.slot) return DosError::None; // itself
        if (!replace || dir || (b.entry.attr & (kAttrDirectory | kAttrReadOnly | kAttrVolume)) ||
            disk_->is_open(*b.dir, b.slot))
            return DosError::AccessDenied;
        std::memcpy(moved.name, b.entry.name, 11);
        if (a.dir == b.dir) {
            bool done = false;
            if ((e = disk_->replace_entry(*a.dir, a.slot, b.slot, moved, done)) != DosError::None) return e;
            if (done) return disk_->free_chain(b.entry.cluster);
        }
    } else {
        // DOS renames a directory only in place; it never moves one.
        if (dir && a.dir != b.dir) return DosError::AccessDenied;
        if (!fat_name_pack(b.name, moved.name)) return DosError::PathNotFound;
        if (a.dir == b.dir) return disk_->drop_entry(*a.dir, a.slot, &moved);
    }
    // The two entries lie where no single write reaches both. The new one gets a copy of the file's
    // clusters, so that a run stopped between the two writes leaves the file under both names, each
    // whole on clusters of its own; the old chain is freed once no entry names it.
    uint32_t copy = 0;
    e = disk_->copy_chain(a.entry, copy);
    if (e != DosError::None && e != DosError::InsufficientDiskSpace) return e;
    const bool copied = e == DosError::None;
    // With no room for a copy both entries name the one chain for a moment: fsck.fat would call that a
    // cross-link, but it loses nothing (either name holds the whole file, and fsck keeps one of them
    // whole). The other order would leave the file under no name, its clusters reclaimed as free.
    if (copied) moved.cluster = copy;
    size_t slot = 0;
    e = b.exists ? disk_->drop_entry(*b.dir, b.slot, &moved) : disk_->add_entry(*b.dir, moved, slot);
    if (e != DosError::None) {
        if (copied) disk_->free_chain(copy);
        return e;
    }
    if ((e = disk_->drop_entry(*a.dir, a.slot)) != DosError::None) return e;
    if (copied && (e = disk_->free_chain(a.entry.cluster)) != DosError::None) return e;
    return b.exists ? disk_->free_chain(b.entry.cluster) : DosError::None;
}

DosError ImageDrive::rename(const std::string& from, const std::string& to) {
    return move(from, to, false);
}

DosError ImageDrive::replace(const std::string& from, const std::string& to) {
    return move(from, to, true);
}

DosError ImageDrive::make_dir(const std::string& path) {
    FatPlace place;
    DosError e = disk_->locate(path, place);
    if (e != DosError::None) return e;
    if (place.is_root || place.exists || refuse_writes(*disk_)) return DosError::AccessDenied;
    FatEntry entry{};
    if (!fat_name_pack(place.name, entry.name)) return DosError::PathNotFound;
    entry.attr = kAttrDirectory;
    fat_stamp_now(entry.date, entry.time);
    FatVolume& v = disk_->volume;
    const uint32_t c = v.allocate(0);
    if (c == 0) return DosError::AccessDenied;
    entry.cluster = c;
    // The new directory's cluster, then its place in the FAT, then its entry in the parent.
    std::vector<uint8_t> cluster(v.layout().cluster_bytes, 0);
    FatEntry dot = entry;
    std::memcpy(dot.name, ".          ", 11);
    fat_entry_encode(dot, cluster.data());
    dot.name[1] = '.';
    dot.cluster = place.dir->first;
    fat_entry_encode(dot, cluster.data() + kFatEntrySize);
    if (!v.write(v.cluster_offset(c), cluster.data(), cluster.size()) || !v.flush_fat()) {
        v.set_next(c, kFatFree);
        return DosError::AccessDenied;
    }
    size_t slot = 0;
    if ((e = disk_->add_entry(*place.dir, entry, slot)) != DosError::None) {
        v.set_next(c, kFatFree);
        v.flush_fat();
    }
    return e;
}

DosError ImageDrive::remove_dir(const std::string& path) {
    FatPlace place;
    DosError e = disk_->locate(path, place);
    if (e != DosError::None) return e;
    if (place.is_root) return DosError::AccessDenied;
    if (!place.exists || !(place.entry.attr & kAttrDirectory)) return DosError::PathNotFound;
    if (refuse_writes(*disk_)) return DosError::AccessDenied;
    FatDir* dir =
        disk_->volume.valid_cluster(place.entry.cluster) ? disk_->dir_at(place.entry.cluster) : nullptr;
    if (!dir) return DosError::AccessDenied;
    for (size_t s = 0; s < dir->slots(); ++s) {
        FatSlot kind = fat_slot_kind(dir->slot(s));
        if (kind == FatSlot::End) break;
        if (kind == FatSlot::Entry || kind == FatSlot::Volume) return DosError::AccessDenied; // not empty
    }
    if ((e = disk_->drop_entry(*place.dir, place.slot)) != DosError::None) return e;
    disk_->forget_dir(place.entry.cluster);
    return disk_->free_chain(place.entry.cluster);
}

DosError ImageDrive::get_attr(const std::string& path, uint8_t& attr) {
    FatPlace place;
    DosError e = disk_->locate(path, place);
    if (e != DosError::None) return e;
    if (place.is_root || !place.exists) return DosError::FileNotFound;
    attr = place.entry.attr;
    return DosError::None;
}

DosError ImageDrive::set_attr(const std::string& path, uint8_t attr) {
    FatPlace place;
    DosError e = disk_->locate(path, place);
    if (e != DosError::None) return e;
    if (place.is_root || !place.exists) return DosError::FileNotFound;
    const bool dir = place.entry.attr & kAttrDirectory;
    if ((attr & kAttrVolume) || ((attr & kAttrDirectory) && !dir) || refuse_writes(*disk_))
        return DosError::AccessDenied;
    FatEntry changed = place.entry;
    changed.attr = static_cast<uint8_t>((attr & 0x27) | (dir ? kAttrDirectory : 0));
    fat_entry_encode(changed, place.dir->slot(place.slot));
    if ((e = disk_->write_slots(*place.dir, place.slot, 1)) != DosError::None)
        fat_entry_encode(place.entry, place.dir->slot(place.slot));
    return e;
}

void ImageDrive::space(uint64_t& total, uint64_t& free) {
    const FatLayout& l = disk_->volume.layout();
    total = static_cast<uint64_t>(l.clusters) * l.cluster_bytes;
    free = static_cast<uint64_t>(disk_->volume.free_clusters()) * l.cluster_bytes;
}

bool ImageDrive::geometry(DriveGeometry& g) {
    const FatLayout& l = disk_->volume.layout();
    g.sectors_per_cluster = static_cast<uint16_t>(l.cluster_sectors);
    g.bytes_per_sector = static_cast<uint16_t>(l.sector_bytes);
    g.total_clusters = l.clusters;
    g.free_clusters = disk_->volume.free_clusters();
    return true;
}
