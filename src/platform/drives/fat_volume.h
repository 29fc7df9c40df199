// A FAT12/FAT16 volume in an image file: where its regions lie (a raw floppy image, or a partition of
// a hard-disk image with a master boot record), its allocation table in memory, and every read and
// write of the image. Writes go through one place, which counts them for the test hook.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where a volume's regions lie in the image, in bytes from the image's start.
struct FatLayout {
    uint64_t base = 0; // the volume's first byte (the partition's start)
    uint32_t sector_bytes = 512;
    uint32_t cluster_sectors = 1;
    uint32_t cluster_bytes = 512;
    uint32_t fats = 2;
    uint32_t fat_bytes = 0; // one copy
    uint64_t fat_offset = 0;
    uint32_t root_entries = 0;
    uint64_t root_offset = 0;
    uint64_t data_offset = 0;
    uint32_t clusters = 0; // data clusters, numbered 2 .. clusters + 1
    int bits = 12;         // 12 or 16
};

// Reads the layout of an image of image_size bytes whose first bytes are head (at least 512, more for
// the sector where a partition starts, read by read_at). partition 0 takes the volume itself or the
// first FAT partition, 1-4 that entry of the partition table. False with what is wrong.
using FatReadAt = bool (*)(void* context, uint64_t offset, void* out, size_t size);
bool fat_read_layout(FatReadAt read_at, void* context, uint64_t image_size, int partition, FatLayout& layout,
                     std::string& problem);

constexpr uint32_t kFatFree = 0;

class FatVolume {
  public:
    FatVolume() = default;
    ~FatVolume();
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    // Opens the image, locks it for the run and reads its layout and FAT; false with the reason. A
    // read-only image (or writable false) is opened for reading only.
    bool mount(const std::string& file, int partition, bool writable, std::string& problem);
    bool writable() const { return writable_; }
    const FatLayout& layout() const { return layout_; }

    // The allocation table in memory. next is the FAT's value for a cluster; end_mark whether a value
    // ends a chain.
    uint32_t next(uint32_t cluster) const;
    void set_next(uint32_t cluster, uint32_t value);
    bool end_mark(uint32_t value) const { return value >= end_value() - 7; }
    uint32_t end_value() const { return layout_.bits == 12 ? 0xFFF : 0xFFFF; }
    bool valid_cluster(uint32_t c) const { return c >= 2 && c < layout_.clusters + 2; }
    uint32_t free_clusters() const { return free_; }
    // A free cluster, the one after near first when it is free; marked as a chain's end in memory.
    // 0 when the volume is full.
    uint32_t allocate(uint32_t near);
    // The FAT sectors changed since the last flush, written to every copy, first to last.
    bool flush_fat();

    // The clusters of a chain from first, in order; false when it leaves the volume, reaches a free
    // cluster or loops (chain holds what came before). limit stops the walk early.
    bool chain(uint32_t first, std::vector<uint32_t>& chain, uint32_t limit = UINT32_MAX) const;
    uint64_t cluster_offset(uint32_t cluster) const {
        return layout_.data_offset + static_cast<uint64_t>(cluster - 2) * layout_.cluster_bytes;
    }

    // Image access at absolute offsets. Reads of a run of clusters that lie one after another on the
    // disk are one call; so are writes.
    bool read(uint64_t offset, void* out, size_t size) const;
    bool write(uint64_t offset, const void* data, size_t size);
    // Bytes of a chain from a byte position, gathered into one call per run of adjacent clusters.
    bool read_chain(const std::vector<uint32_t>& chain, uint64_t pos, void* out, size_t size) const;
    bool write_chain(const std::vector<uint32_t>& chain, uint64_t pos, const void* data, size_t size);
    bool sync();

  private:
    int fd_ = -1;
    bool writable_ = false;
    FatLayout layout_;
    std::vector<uint8_t> fat_;                    // the first copy, as on the disk
    std::vector<bool> dirty_;                     // per FAT sector
    size_t dirty_from_ = SIZE_MAX, dirty_to_ = 0; // the changed sectors lie in [from, to)
    void mark(size_t sector);
    uint32_t free_ = 0;
    uint32_t hint_ = 2;
};

// The test hook: the n-th image write from now (1 = the next) and every later one fail, as though the
// run had been killed there; kill ends the process at that write instead. n = 0 disarms. Writes are
// counted whether or not it is armed.
void fat_write_fault_arm(uint32_t n, bool kill = false);
uint32_t fat_write_count();
