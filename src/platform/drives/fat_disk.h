// The files and directories of a FAT volume: directories read once and kept for the run, paths walked
// through them, and the files open on it. Every change is written in the order that leaves the volume
// sound wherever the run stops: a file's data, then its clusters' chain in the FAT, then its entry;
// clusters a file gives up are freed only after the entry no longer names them.
#pragma once

#include "platform/dos/dos.h"
#include "platform/drives/fat_entry.h"
#include "platform/drives/fat_volume.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A directory: the root's fixed region (first 0) or a subdirectory's chain, its slots in memory.
struct FatDir {
    uint32_t first = 0;
    std::vector<uint32_t> chain;
    std::vector<uint8_t> bytes;
    // Slots taken by new files whose entries are not on the disk yet (they are written at the close).
    // The disk still holds an end mark there, so one is written before any entry that follows it.
    std::set<size_t> unwritten;
    size_t slots() const { return bytes.size() / kFatEntrySize; }
    uint8_t* slot(size_t i) { return bytes.data() + i * kFatEntrySize; }
};

// Where a path leads: its directory, and the entry's slot when it exists.
struct FatPlace {
    FatDir* dir = nullptr;
    bool exists = false;
    bool is_root = false;
    size_t slot = 0;
    FatEntry entry{};
    std::string name; // "NAME.EXT", the last component
};

// An open file, shared by every handle on it. Its new clusters (fresh) stay out of the old chain
// until it is committed; a cluster of the old chain that is written to is copied first. The fresh
// clusters are always the chain's first ones, and all of them when it has more clusters or fewer: the
// FAT is then changed only where no entry looks, and the entry's one write moves the file from its old
// chain to its new (which may share the old one's unchanged tail) in a single step.
struct FatNode {
    FatDir* dir = nullptr;
    size_t slot = 0;
    FatEntry entry{};
    std::vector<uint32_t> chain;
    std::vector<bool> fresh;
    std::vector<uint32_t> retired; // clusters to free once the entry is written
    uint32_t size = 0;
    bool damaged = false; // the chain does not hold the size: read what is there, write nothing
    bool changed = false;
    bool time_set = false;
    int refs = 0;
    // Bytes written and not yet on the image: one run from pending_pos, written when it is full, when
    // a write lands elsewhere and at a commit.
    uint32_t pending_pos = 0;
    std::vector<uint8_t> pending;
};

class FatDisk {
  public:
    FatVolume volume;

    void forget_dir(uint32_t first) { dirs_.erase(first); }
    DosError locate(const std::string& path, FatPlace& place);
    DosError list(const std::string& path, std::vector<FatEntry>& entries, std::vector<std::string>& names);
    // A subdirectory's slots, read on first use.
    FatDir* dir_at(uint32_t first);
    // A new entry in dir: a free slot, or a cluster more for a subdirectory (the root is fixed). Without
    // write_now the slot is only taken, for a new file whose entry its first commit writes.
    DosError add_entry(FatDir& dir, const FatEntry& entry, size_t& slot, bool write_now = true);
    // The slot (and the long-name parts in front of it) marked deleted, in one write where it can.
    DosError drop_entry(FatDir& dir, size_t slot, const FatEntry* replacement = nullptr);
    // An entry moved over another of the same directory: from's slots marked deleted and to's given
    // entry (its long-name parts dropped), in one write. done is false, and nothing changed, when no
    // single write reaches both.
    DosError replace_entry(FatDir& dir, size_t from, size_t to, const FatEntry& entry, bool& done);
    // The first slot of an entry's name: the first of its long-name parts, or the slot itself.
    size_t name_start(FatDir& dir, size_t slot);
    // One image write reaches slots first to last: always in the root, within a run of adjacent
    // clusters in a subdirectory.
    bool one_write(const FatDir& dir, size_t first, size_t last) const;
    // A copy of a file's data in free clusters, chained in the FAT but named by no entry yet; first is
    // its start (0 for an empty file). InsufficientDiskSpace when the volume has no room for it or the
    // file's chain does not hold its size; the volume is then as before.
    DosError copy_chain(const FatEntry& entry, uint32_t& first);
    DosError write_slots(FatDir& dir, size_t first, size_t count);
    // The chain of a file given up: freed when it is whole (a damaged one might run into another file).
    DosError free_chain(uint32_t first);

    std::shared_ptr<FatNode> node(FatDir& dir, size_t slot, const FatEntry& entry);
    bool is_open(const FatDir& dir, size_t slot) const;
    void release(FatNode& node);

    DosError read(FatNode& node, uint32_t pos, void* out, uint16_t count, uint16_t& done);
    DosError write(FatNode& node, uint32_t pos, const void* in, uint16_t count, uint16_t& done);
    DosError truncate(FatNode& node, uint32_t size);
    DosError commit(FatNode& node);

  private:
    DosError flush_pending(FatNode& node);
    // The node's chain made to reach cluster index last, its clusters up to there fresh (old ones copied
    // unless [pos, end) covers them); false when the volume is full (the chain holds what could be had).
    bool own_clusters(FatNode& node, size_t last, uint32_t pos, uint32_t end);

    std::unique_ptr<FatDir> root_;
    std::map<uint32_t, std::unique_ptr<FatDir>> dirs_;
    std::map<std::pair<const FatDir*, size_t>, std::weak_ptr<FatNode>> nodes_;
};

// The DOS date and time of now, by the virtual PC's clock.
void fat_stamp_now(uint16_t& date, uint16_t& time);
