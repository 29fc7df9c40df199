// FAT12/FAT16 volumes in image files: boot sector and partition table, the allocation table, and the
// image's reads and writes.
#include "platform/drives/fat_volume.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finds a FAT12 or FAT16 volume in an image file, checks its layout and gives access to its
// clusters. Mounting opens and locks the image and loads the first FAT into memory; chains are
// then followed, extended and freed in that copy alone. Changed FAT sectors are marked and reach
// the image's FAT copies only through flush_fat, while file and directory data go straight to the
// image. A caller therefore chooses the order in which data, FAT and directory entries land on the
// disk.
uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(get16(p)) | static_cast<uint32_t>(get16(p + 2)) << 16;
}

// Counts the write calls of the whole process, over all volumes. With at other than 0, the write
// that brings count to at fails, and so do those after it.
struct WriteFault {
    uint32_t count = 0;
    uint32_t at = 0;
    bool kill = false;
};

WriteFault write_fault;

bool is_fat_partition(uint8_t type) {
    switch (type & 0xEF) { // 10h: the same type, hidden
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0E: return true;
    default: return false;
    }
}

std::string hex2(uint8_t v) {
    const char* digits = "0123456789ABCDEF";
    return std::string{digits[v >> 4], digits[v & 15]} + "h";
}

// The BIOS parameter block of a boot sector, checked field by field.
bool read_bpb(const uint8_t* s, uint64_t base, uint64_t room, FatLayout& l, std::string& problem) {
    const uint32_t bps = get16(s + 11), spc = s[13], reserved = get16(s + 14), fats = s[16];
    const uint32_t root = get16(s + 17), fat_sectors = get16(s + 22);
    // A 16-bit total of 0 means that the 32-bit field holds the sector count.
    const uint32_t total = get16(s + 19) ? get16(s + 19) : get32(s + 32);
    if (s[0] != 0xEB && s[0] != 0xE9) {
        problem = "no boot sector of a FAT volume";
        return false;
    }
    if (bps != 512 && bps != 1024 && bps != 2048 && bps != 4096) {
        problem = "the boot sector gives " + std::to_string(bps) + " bytes per sector";
        return false;
    }
    // The size must be a power of two and a cluster at most 64 KB: 16 sectors of 4096 bytes pass,
    // 32 do not.
    if (spc == 0 || (spc & (spc - 1)) || spc > 128 || spc * bps > 65536) {
        problem = "the boot sector gives " + std::to_string(spc) + " sectors per cluster";
        return false;
    }
    // FAT32 keeps its FAT size in another field and leaves this one 0.
    if (fat_sectors == 0) {
        problem = "a FAT32 volume (only FAT12 and FAT16 are supported)";
        return false;
    }
    if (reserved == 0 || fats == 0 || fats > 4 || root == 0 || total == 0) {
        problem = "the boot sector's layout is damaged";
        return false;
    }
    // The layout is filled in before the remaining checks, so after a false return it may hold
    // part of a refused volume.
    l.base = base;
    l.sector_bytes = bps;
    l.cluster_sectors = spc;
    l.cluster_bytes = spc * bps;
    l.fats = fats;
    l.fat_bytes = fat_sectors * bps;
    l.root_entries = root;
    // Rounds the root directory up to whole sectors. A floppy with 1 reserved sector, 2 FATs of 9
    // sectors and 224 root entries has 14 root sectors, so its data starts at sector 33.
    const uint64_t root_sectors = (static_cast<uint64_t>(root) * 32 + bps - 1) / bps;
    const uint64_t first_data = reserved + static_cast<uint64_t>(fats) * fat_sectors + root_sectors;
    if (first_data >= total) {
        problem = "the boot sector's layout is damaged";
        return false;
    }
    l.fat_offset = base + static_cast<uint64_t>(reserved) * bps;
    l.root_offset = l.fat_offset + static_cast<uint64_t>(fats) * l.fat_bytes;
    l.data_offset = base + first_data * bps;
    const uint64_t clusters = (total - first_data) / spc;
    if (clusters >= 65525) {
        problem = "a FAT32 volume (only FAT12 and FAT16 are supported)";
        return false;
    }
    if (clusters == 0) {
        problem = "the boot sector's layout is damaged";
        return false;
    }
    l.clusters = static_cast<uint32_t>(clusters);
    // The cluster count alone decides the entry width. The floppy above, with 2880 sectors of one
    // cluster each, has 2847 clusters and so 12-bit entries.
    l.bits = clusters < 4085 ? 12 : 16;
    // Entries 0 and 1 belong to no cluster, hence the + 2. For 2847 clusters this gives 4274
    // bytes, which fit in 9 sectors. next and set_next index the table without a bounds check of
    // their own and rely on this test.
    const uint64_t fat_needed = l.bits == 12 ? ((clusters + 2) * 3 + 1) / 2 : (clusters + 2) * 2;
    if (fat_needed > l.fat_bytes) {
        problem = "the FAT is too small for the volume's " + std::to_string(clusters) + " clusters";
        return false;
    }
    if (static_cast<uint64_t>(total) * bps > room) {
        problem = "the image is shorter than its volume";
        return false;
    }
    return true;
}

// Repeats short transfers until size bytes are through. The result is the number of bytes moved,
// never negative: end of file or an error shows as a count below size, which callers compare.
ssize_t full_io(bool write, int fd, void* buffer, size_t size, uint64_t offset) {
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < size) {
        ssize_t n = write ? pwrite(fd, p + done, size - done, static_cast<off_t>(offset + done))
                          : pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

// Partition 0 tries the image as a bare volume first, then the first FAT12 or FAT16 partition in
// its table; 1 to 4 demand that very table entry. Offsets in the resulting layout count from the
// start of the image, not of the partition.
bool fat_read_layout(FatReadAt read_at, void* context, uint64_t image_size, int partition, FatLayout& layout,
                     std::string& problem) {
    uint8_t sector[512];
    if (image_size < 512 || !read_at(context, 0, sector, sizeof sector)) {
        problem = "too short for a disk image";
        return false;
    }
    // A partition table: the signature, and every entry's boot flag 00h or 80h with one entry in use.
    bool mbr = sector[510] == 0x55 && sector[511] == 0xAA, used = false;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = sector + 446 + i * 16;
        mbr = mbr && (e[0] == 0 || e[0] == 0x80);
        used = used || e[4] != 0;
    }
    mbr = mbr && used;
    std::string bpb_problem;
    // The volume is tried before the table because a floppy's boot sector may end in the same 55h
    // AAh signature.
    if (partition == 0 && read_bpb(sector, 0, image_size, layout, bpb_problem)) return true;
    if (!mbr) {
        problem = partition ? "no partition table" : bpb_problem;
        return false;
    }
    int chosen = 0;
    for (int i = 1; i <= 4 && !chosen; ++i) {
        const uint8_t type = sector[446 + (i - 1) * 16 + 4];
        // A partition asked for by number is chosen whatever its type, so that the type check
        // below can name the type it found.
        if (partition ? i == partition : is_fat_partition(type)) chosen = i;
    }
    if (!chosen) {
        problem = partition < 0 || partition > 4
                      ? "partition " + std::to_string(partition) + " does not exist"
                      : "no FAT12 or FAT16 partition";
        return false;
    }
    const uint8_t* entry = sector + 446 + (chosen - 1) * 16;
    const std::string which = "partition " + std::to_string(chosen);
    if (!is_fat_partition(entry[4])) {
        problem = which + " is not a FAT12 or FAT16 partition (type " + hex2(entry[4]) + ")";
        return false;
    }
    // Table entries count in 512-byte units, even when the volume's own sectors are larger.
    const uint64_t start = static_cast<uint64_t>(get32(entry + 8)) * 512;
    const uint64_t length = static_cast<uint64_t>(get32(entry + 12)) * 512;
    if (start == 0 || start + 512 > image_size) {
        problem = which + " lies outside the image";
        return false;
    }
    uint8_t boot[512];
    if (!read_at(context, start, boot, sizeof boot)) {
        problem = which + " cannot be read";
        return false;
    }
    // The volume must fit both its partition and the image; a length of 0 leaves the image's end
    // as the only bound. The subtraction cannot wrap, since start was checked above.
    const uint64_t room = std::min(image_size - start, length ? length : image_size - start);
    if (!read_bpb(boot, start, room, layout, problem)) {
        problem = which + ": " + problem;
        return false;
    }
    return true;
}

FatVolume::~FatVolume() {
    if (fd_ >= 0) close(fd_); // closing drops the lock
}

// Meant to be called once on a fresh object. A false return leaves the volume unusable, with
// problem set.
bool FatVolume::mount(const std::string& file, int partition, bool writable, std::string& problem) {
    int fd = open(file.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
    // An image that may not be written is opened for reading instead of being refused; writable_
    // then records the mode actually obtained.
    if (fd < 0 && writable && (errno == EACCES || errno == EROFS)) {
        writable = false;
        fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    // Stored before the checks so that the destructor closes the file on each failure below, and
    // because read works through fd_.
    fd_ = fd;
    writable_ = writable;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        return false;
    }
    // Another program writing the image at the same time would corrupt it.
    if (flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        problem = errno == EWOULDBLOCK ? "in use by another program" : std::strerror(errno);
        return false;
    }
    auto read_at = [](void* self, uint64_t offset, void* out, size_t size) {
        return static_cast<FatVolume*>(self)->read(offset, out, size);
    };
    if (!fat_read_layout(read_at, this, static_cast<uint64_t>(st.st_size), partition, layout_, problem))
        return false;
    fat_.assign(layout_.fat_bytes, 0);
    if (!read(layout_.fat_offset, fat_.data(), fat_.size())) {
        problem = "the FAT cannot be read";
        return false;
    }
    dirty_.assign(layout_.fat_bytes / layout_.sector_bytes, false);
    // A run that ended between the two copies leaves them unequal: the first is taken, and the others
    // are made equal to it at the first write.
    std::vector<uint8_t> copy(layout_.fat_bytes);
    for (uint32_t k = 1; k < layout_.fats; ++k) {
        if (!read(layout_.fat_offset + static_cast<uint64_t>(k) * layout_.fat_bytes, copy.data(),
                  copy.size())) {
            problem = "the FAT cannot be read";
            return false;
        }
        for (size_t s = 0; s < dirty_.size(); ++s) {
            const size_t at = s * layout_.sector_bytes;
            if (std::memcmp(copy.data() + at, fat_.data() + at, layout_.sector_bytes) != 0) mark(s);
        }
    }
    // Counted once here; from then on set_next keeps the number in step with the table.
    free_ = 0;
    for (uint32_t c = 2; c < layout_.clusters + 2; ++c)
        if (next(c) == kFatFree) ++free_;
    return true;
}

// A number past the last cluster reads as the end of a chain. Two 12-bit entries share three
// bytes: entry 4 is byte 6 and the low half of byte 7, entry 5 the high half of byte 7 and byte 8.
uint32_t FatVolume::next(uint32_t c) const {
    if (c >= layout_.clusters + 2) return end_value();
    if (layout_.bits == 16) return get16(&fat_[static_cast<size_t>(c) * 2]);
    const size_t at = c + c / 2;
    const uint32_t v = get16(&fat_[at]);
    return c & 1 ? v >> 4 : v & 0xFFF;
}

// Changes the memory copy only; flush_fat must follow. A number that is no cluster of the volume
// is ignored.
void FatVolume::set_next(uint32_t c, uint32_t value) {
    if (!valid_cluster(c)) return;
    const uint32_t old = next(c);
    // Only a change between free and used moves the count, so freeing a free cluster twice does no
    // harm to it.
    if (old == kFatFree && value != kFatFree) --free_;
    if (old != kFatFree && value == kFatFree) ++free_;
    size_t at;
    if (layout_.bits == 16) {
        at = static_cast<size_t>(c) * 2;
        fat_[at] = static_cast<uint8_t>(value);
        fat_[at + 1] = static_cast<uint8_t>(value >> 8);
    } else {
        at = c + c / 2;
        uint32_t v = get16(&fat_[at]);
        // Keeps the four bits that belong to the neighbouring entry: the low ones for an odd
        // cluster, the high ones for an even one.
        v = c & 1 ? (v & 0x000F) | (value & 0xFFF) << 4 : (v & 0xF000) | (value & 0xFFF);
        fat_[at] = static_cast<uint8_t>(v);
        fat_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    mark(at / layout_.sector_bytes);
    // A 12-bit entry can straddle two sectors: with 512-byte sectors, entry 341 lies in bytes 511
    // and 512, so sectors 0 and 1 both need writing.
    mark((at + 1) / layout_.sector_bytes);
}

// Prefers the cluster after near, which keeps a growing file in one run, and otherwise starts at
// hint_. The cluster comes back already marked as a chain's end, so a second call cannot hand it
// out again; linking it to its predecessor is the caller's task. 0 means the volume is full.
uint32_t FatVolume::allocate(uint32_t near) {
    if (free_ == 0) return 0;
    uint32_t c = valid_cluster(near + 1) ? near + 1 : hint_;
    // One try for each cluster, wrapping to 2 past the end, covers the volume once.
    for (uint32_t tried = 0; tried < layout_.clusters; ++tried) {
        if (!valid_cluster(c)) c = 2;
        if (next(c) == kFatFree) {
            set_next(c, end_value());
            hint_ = c + 1;
            return c;
        }
        ++c;
    }
    return 0;
}

// Writes one FAT copy after the other, joining adjacent marked sectors: marks on 3, 4 and 7 take
// two writes per copy.
bool FatVolume::flush_fat() {
    const uint32_t bps = layout_.sector_bytes;
    for (uint32_t k = 0; k < layout_.fats; ++k) {
        const uint64_t copy = layout_.fat_offset + static_cast<uint64_t>(k) * layout_.fat_bytes;
        for (size_t s = dirty_from_; s < dirty_to_;) {
            if (!dirty_[s]) {
                ++s;
                continue;
            }
            size_t e = s;
            while (e < dirty_to_ && dirty_[e]) ++e;
            if (!write(copy + s * bps, fat_.data() + s * bps, (e - s) * bps)) return false;
            s = e;
        }
    }
    // Marks are cleared only once every copy is written. After a failure they stay, and the next
    // flush repeats the work on all copies.
    for (size_t s = dirty_from_; s < dirty_to_; ++s) dirty_[s] = false;
    // This pair is the empty range: the flush loop does not run, and the next mark sets both ends
    // through min and max.
    dirty_from_ = SIZE_MAX;
    dirty_to_ = 0;
    return true;
}

void FatVolume::mark(size_t sector) {
    dirty_[sector] = true;
    dirty_from_ = std::min(dirty_from_, sector);
    dirty_to_ = std::max(dirty_to_, sector + 1);
}

// Collects at most limit clusters. Reaching the limit counts as success even if the chain goes on,
// and a limit of 0 succeeds without looking at first. On false, out still holds the clusters
// gathered before the fault.
bool FatVolume::chain(uint32_t first, std::vector<uint32_t>& out, uint32_t limit) const {
    out.clear();
    uint32_t c = first;
    while (out.size() < limit) {
        if (!valid_cluster(c) || out.size() >= layout_.clusters) return false; // outside, or a loop
        out.push_back(c);
        const uint32_t v = next(c);
        if (end_mark(v)) return true; // (FF7h/FFF7h, a bad cluster, is no cluster of the volume)
        if (v == kFatFree) return false;
        c = v;
    }
    return true;
}

bool FatVolume::read(uint64_t offset, void* out, size_t size) const {
    return full_io(false, fd_, out, size, offset) == static_cast<ssize_t>(size);
}

// One call counts as one write, however many pwrite calls it takes; calls on a read-only volume
// are not counted.
bool FatVolume::write(uint64_t offset, const void* data, size_t size) {
    if (!writable_) return false;
    ++write_fault.count;
    if (write_fault.at && write_fault.count >= write_fault.at) {
        // The kill comes before any byte of this write, so the image keeps exactly what the
        // earlier writes left.
        if (write_fault.kill) raise(SIGKILL);
        return false;
    }
    return full_io(true, fd_, const_cast<void*>(data), size, offset) == static_cast<ssize_t>(size);
}

namespace {

// Walks the runs of adjacent clusters that the bytes [pos, pos + size) of a chain occupy.
template <typename Step>
bool each_run(const std::vector<uint32_t>& chain, uint32_t cluster_bytes, uint64_t pos, size_t size,
              Step step) {
    size_t done = 0;
    while (done < size) {
        const uint64_t at = pos + done;
        size_t i = static_cast<size_t>(at / cluster_bytes);
        // Bytes past the chain's end fail the call, but runs already handed to step are not
        // undone.
        if (i >= chain.size()) return false;
        const uint32_t within = static_cast<uint32_t>(at % cluster_bytes);
        size_t j = i;
        // Extends the run while the next cluster adjoins and bytes are still wanted. With
        // 1024-byte clusters, chain 5, 6, 9, pos 512 and size 2048, the steps are 1536 bytes from
        // cluster 5 and then 512 from cluster 9.
        while (j + 1 < chain.size() && chain[j + 1] == chain[j] + 1 &&
               (j + 1 - i) * cluster_bytes - within < size - done)
            ++j;
        const size_t run = std::min<size_t>((j + 1 - i) * cluster_bytes - within, size - done);
        if (!step(chain[i], within, done, run)) return false;
        done += run;
    }
    return true;
}

} // namespace

bool FatVolume::read_chain(const std::vector<uint32_t>& chain, uint64_t pos, void* out, size_t size) const {
    auto* p = static_cast<uint8_t*>(out);
    return each_run(chain, layout_.cluster_bytes, pos, size,
                    [&](uint32_t c, uint32_t within, size_t done, size_t n) {
                        return read(cluster_offset(c) + within, p + done, n);
                    });
}

// Never extends the chain: the clusters for pos + size must be there already. A failure may leave
// the earlier runs written.
bool FatVolume::write_chain(const std::vector<uint32_t>& chain, uint64_t pos, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    return each_run(chain, layout_.cluster_bytes, pos, size,
                    [&](uint32_t c, uint32_t within, size_t done, size_t n) {
                        return write(cluster_offset(c) + within, p + done, n);
                    });
}

// Forces out what was written to the file, but not FAT changes still in memory, so flush_fat has
// to come first.
bool FatVolume::sync() {
    return fd_ >= 0 && fdatasync(fd_) == 0;
}

void fat_write_fault_arm(uint32_t n, bool kill) {
    // n counts from now: after 10 writes, n = 3 lets the 11th and 12th through and stops the 13th.
    // 0 disarms.
    write_fault.at = n == 0 ? 0 : write_fault.count + n;
    write_fault.kill = kill;
}

// Includes writes that the armed fault stopped.
uint32_t fat_write_count() {
    return write_fault.count;
}
