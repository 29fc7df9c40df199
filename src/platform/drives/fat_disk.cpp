// Directories, paths and open files of a FAT volume, and the order of their writes.
#include "platform/drives/fat_disk.h"

#include "platform/dos/dos_name.h"
#include "platform/dos/dos_state.h"

#include <algorithm>
#include <cstring>

namespace {

// DOS keeps at most 65,536 entries in a directory; a longer chain is damage, and is read no further.
constexpr size_t kMaxDirBytes = 65536 * kFatEntrySize;
// Bytes of a file gathered before they go to the image in one write.
constexpr size_t kGather = 256 * 1024;

// The search starts at index 1, past the leading backslash, and empty parts are dropped:
// "\GAMES\\RUN.EXE" gives "GAMES" and "RUN.EXE". "\" and an empty path give no parts at all, which
// locate takes as the root.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 1;
    while (start < path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// An exact, case-sensitive match against the name as fat_name_unpack spells it, so the path must
// already be in that form. A slot whose name does not unpack matches nothing.
bool named(const uint8_t* slot, const std::string& name) {
    std::string shown;
    return fat_slot_kind(slot) == FatSlot::Entry && fat_name_unpack(slot, shown) && shown == name;
}

} // namespace

void fat_stamp_now(uint16_t& date, uint16_t& time) {
    const DosDateTime now = dos_clock_now();
    // The year has seven bits, counted from 1980, so a clock outside 1980 to 2107 is held at the
    // nearest end rather than spilling out of its field.
    const int year = std::clamp<int>(now.year, 1980, 2107);
    // For 14 March 1995: 15 << 9 is 7680, 3 << 5 is 96, and with the day 14 the word is 7790.
    date = static_cast<uint16_t>((year - 1980) << 9 | now.month << 5 | now.day);
    // Seconds are kept in steps of two, as five bits cannot hold 59: second 31 is stored as 15 and
    // reads back as 30.
    time = static_cast<uint16_t>(now.hour << 11 | now.minute << 5 | now.second / 2);
}

// The pointer stays good while other directories are loaded, since each FatDir is its own heap
// object; open nodes and the keys of nodes_ rely on that address. It ends when forget_dir erases
// the directory. A failed read is not kept, so the next call tries again.
FatDir* FatDisk::dir_at(uint32_t first) {
    const FatLayout& l = volume.layout();
    if (first == 0) {
        if (!root_) {
            auto root = std::make_unique<FatDir>();
            root->bytes.resize(static_cast<size_t>(l.root_entries) * kFatEntrySize);
            if (!volume.read(l.root_offset, root->bytes.data(), root->bytes.size())) return nullptr;
            root_ = std::move(root);
        }
        return root_.get();
    }
    auto found = dirs_.find(first);
    if (found != dirs_.end()) return found->second.get();
    auto dir = std::make_unique<FatDir>();
    dir->first = first;
    // A broken chain is read as far as it goes: what it holds stays reachable.
    volume.chain(first, dir->chain, static_cast<uint32_t>(kMaxDirBytes / l.cluster_bytes));
    // With no cluster at all there is nothing to keep. add_entry counts on a subdirectory's chain
    // having a last cluster.
    if (dir->chain.empty()) return nullptr;
    dir->bytes.resize(dir->chain.size() * l.cluster_bytes);
    if (!volume.read_chain(dir->chain, 0, dir->bytes.data(), dir->bytes.size())) return nullptr;
    return (dirs_[first] = std::move(dir)).get();
}

// A missing last component is no error: the result is None with exists false, and dir and name say
// where it could be created. slot and entry then still hold what the walk found for the component
// before it, so they mean something only when exists is true.
DosError FatDisk::locate(const std::string& path, FatPlace& place) {
    place = FatPlace{};
    FatDir* dir = dir_at(0);
    if (!dir) return DosError::PathNotFound;
    std::vector<std::string> parts = components(path);
    if (parts.empty()) {
        place.dir = dir;
        place.is_root = true;
        place.exists = true;
        place.entry.attr = kAttrDirectory;
        return DosError::None;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        bool found = false;
        for (size_t s = 0; s < dir->slots(); ++s) {
            const uint8_t* slot = dir->slot(s);
            // Slots behind the end mark are not entries, whatever bytes they hold.
            if (fat_slot_kind(slot) == FatSlot::End) break;
            if (!named(slot, parts[i])) continue;
            found = true;
            place.slot = s;
            place.entry = fat_entry_decode(slot);
            break;
        }
        if (i + 1 == parts.size()) {
            place.dir = dir;
            place.exists = found;
            place.name = parts[i];
            return DosError::None;
        }
        // A component that is not the last must lead on: it has to exist, be a directory and name
        // a usable cluster. A file in the middle of a path gives PathNotFound like a missing name.
        if (!found || !(place.entry.attr & kAttrDirectory) || !volume.valid_cluster(place.entry.cluster))
            return DosError::PathNotFound;
        dir = dir_at(place.entry.cluster);
        if (!dir) return DosError::PathNotFound;
    }
    // Not reached, as parts is not empty here and the pass for its last component returns.
    return DosError::PathNotFound;
}

// Results are appended, and entries and names stay in step, index for index. The slots come from
// memory, so a new file whose entry is not on the disk yet is listed too.
DosError FatDisk::list(const std::string& path, std::vector<FatEntry>& entries,
                       std::vector<std::string>& names) {
    FatPlace place;
    DosError e = locate(path, place);
    if (e != DosError::None) return e;
    if (!place.exists || !(place.entry.attr & kAttrDirectory)) return DosError::PathNotFound;
    if (!place.is_root && !volume.valid_cluster(place.entry.cluster)) return DosError::PathNotFound;
    FatDir* dir = place.is_root ? place.dir : dir_at(place.entry.cluster);
    if (!dir) return DosError::PathNotFound;
    if (!place.is_root) {
        // "." and ".." as DOS shows them, whatever the slots hold.
        FatEntry dot = place.entry;
        dot.size = 0;
        entries.push_back(dot);
        names.push_back(".");
        entries.push_back(dot);
        names.push_back("..");
    }
    for (size_t s = 0; s < dir->slots(); ++s) {
        const uint8_t* slot = dir->slot(s);
        FatSlot kind = fat_slot_kind(slot);
        if (kind == FatSlot::End) break;
        std::string name;
        if (kind != FatSlot::Entry || !fat_name_unpack(slot, name)) continue;
        entries.push_back(fat_entry_decode(slot));
        names.push_back(name);
    }
    return DosError::None;
}

// Slots go out from memory as they stand, so the caller changes them first and puts them back if
// the write fails.
DosError FatDisk::write_slots(FatDir& dir, size_t first, size_t count) {
    // The set is ordered, so the lowest taken slot comes first, and the call for it finds no lower
    // one: the recursion is one level deep. Slots inside the range are just struck off, as the
    // write below carries them. With 3 and 5 unwritten and slot 5 asked for, 3 is written alone
    // and then 5.
    while (!dir.unwritten.empty() && *dir.unwritten.begin() < first + count) {
        const size_t taken = *dir.unwritten.begin();
        dir.unwritten.erase(dir.unwritten.begin());
        // An entry behind an end mark would be lost: the taken slot goes first, as the empty file it is.
        if (taken < first)
            if (DosError e = write_slots(dir, taken, 1); e != DosError::None) {
                // Put back, so that a later write still sends this slot ahead of the entries
                // behind it.
                dir.unwritten.insert(taken);
                return e;
            }
    }
    const uint8_t* data = dir.slot(first);
    const size_t size = count * kFatEntrySize;
    bool ok = dir.first == 0 ? volume.write(volume.layout().root_offset + first * kFatEntrySize, data, size)
                             : volume.write_chain(dir.chain, first * kFatEntrySize, data, size);
    return ok ? DosError::None : DosError::AccessDenied;
}

DosError FatDisk::add_entry(FatDir& dir, const FatEntry& entry, size_t& slot, bool write_now) {
    size_t s = 0;
    // The first deleted slot is used again before the end mark is moved on.
    while (s < dir.slots()) {
        FatSlot kind = fat_slot_kind(dir.slot(s));
        if (kind == FatSlot::End || kind == FatSlot::Free) break;
        ++s;
    }
    if (s == dir.slots()) {
        // The root has no chain to extend, and a subdirectory stops growing at the size that
        // dir_at would read back.
        if (dir.first == 0 || dir.bytes.size() >= kMaxDirBytes) return DosError::AccessDenied;
        const uint32_t cb = volume.layout().cluster_bytes;
        const uint32_t c = volume.allocate(dir.chain.back());
        if (c == 0) return DosError::AccessDenied;
        // The new cluster is cleared and marked as the end before the chain takes it in: all its slots
        // read as unused, and the directory never runs into a cluster the FAT still calls free.
        std::vector<uint8_t> zeros(cb, 0);
        if (!volume.write(volume.cluster_offset(c), zeros.data(), cb) || !volume.flush_fat()) {
            volume.set_next(c, kFatFree);
            return DosError::AccessDenied;
        }
        // The link gets a flush of its own, after the one that recorded the new cluster. A stop
        // between the two leaves a cluster in use that no chain reaches, and the directory as it
        // was.
        volume.set_next(dir.chain.back(), c);
        if (!volume.flush_fat()) return DosError::AccessDenied;
        // Memory follows once the FAT is written. s, equal to the old slot count, is now the first
        // slot of the new cluster. The resize may move the bytes, so a pointer from slot() must
        // not be held across add_entry.
        dir.chain.push_back(c);
        dir.bytes.resize(dir.bytes.size() + cb, 0);
    }
    std::memset(dir.slot(s), 0, kFatEntrySize);
    fat_entry_encode(entry, dir.slot(s));
    slot = s;
    if (!write_now) {
        dir.unwritten.insert(s);
        return DosError::None;
    }
    DosError e = write_slots(dir, s, 1);
    // In memory the slot becomes free again, so the failed entry is neither found nor listed.
    if (e != DosError::None) dir.slot(s)[0] = kFatDeleted;
    return e;
}

// Long-name parts stand in front of their short entry and carry a checksum of its 11-byte name in
// byte 13; parts left by another name do not match and stop the walk. Call it before the entry is
// marked deleted or renamed, as either changes the sum.
size_t FatDisk::name_start(FatDir& dir, size_t slot) {
    uint8_t name[11];
    std::memcpy(name, dir.slot(slot), 11);
    const uint8_t sum = fat_long_name_checksum(name);
    size_t first = slot;
    while (first > 0 && fat_slot_kind(dir.slot(first - 1)) == FatSlot::LongName &&
           dir.slot(first - 1)[13] == sum)
        --first;
    return first;
}

bool FatDisk::one_write(const FatDir& dir, size_t first, size_t last) const {
    if (dir.first == 0) return true;
    const uint32_t cb = volume.layout().cluster_bytes;
    // Only the steps from one cluster to the next are checked, so slots in one cluster pass at
    // once. With 2048-byte clusters of 64 slots, slots 60 to 70 lie in clusters 0 and 1 of the
    // chain, and the second must directly follow the first on the disk.
    for (size_t i = first * kFatEntrySize / cb; i < last * kFatEntrySize / cb; ++i)
        if (dir.chain[i + 1] != dir.chain[i] + 1) return false;
    return true;
}

DosError FatDisk::replace_entry(FatDir& dir, size_t from, size_t to, const FatEntry& entry, bool& done) {
    // Both starts are taken before any slot is marked, while the names still give their checksums.
    const size_t from_start = name_start(dir, from), to_start = name_start(dir, to);
    const size_t first = std::min(from_start, to_start), last = std::max(from, to);
    done = one_write(dir, first, last);
    // None is returned here as well, so the caller must look at done before it takes the move as
    // made.
    if (!done) return DosError::None;
    // The span may hold entries of other files, which are written back unchanged. With from at 2
    // (its name starting at 1) and to at 7 (starting at 5), slots 1 to 7 go out, 3 and 4 as they
    // were. The copy restores memory if the write fails.
    std::vector<uint8_t> before(dir.slot(first), dir.slot(last) + kFatEntrySize);
    for (size_t s = from_start; s <= from; ++s) dir.slot(s)[0] = kFatDeleted;
    for (size_t s = to_start; s < to; ++s) dir.slot(s)[0] = kFatDeleted;
    fat_entry_encode(entry, dir.slot(to));
    DosError e = write_slots(dir, first, last - first + 1);
    if (e != DosError::None) std::copy(before.begin(), before.end(), dir.slot(first));
    return e;
}

DosError FatDisk::copy_chain(const FatEntry& entry, uint32_t& first) {
    first = 0;
    const uint32_t cb = volume.layout().cluster_bytes;
    // Rounded up to whole clusters: 5000 bytes in clusters of 2048 need 7047 / 2048 = 3.
    const uint64_t needed = (static_cast<uint64_t>(entry.size) + cb - 1) / cb;
    if (needed == 0) return DosError::None;
    std::vector<uint32_t> old, copy;
    if (!volume.chain(entry.cluster, old, static_cast<uint32_t>(needed)) || old.size() < needed ||
        needed > volume.free_clusters())
        return DosError::InsufficientDiskSpace;
    auto undo = [&] {
        for (uint32_t c : copy) volume.set_next(c, kFatFree);
    };
    while (copy.size() < needed) {
        const uint32_t c = volume.allocate(copy.empty() ? 0 : copy.back());
        if (c == 0) {
            undo();
            return DosError::InsufficientDiskSpace;
        }
        copy.push_back(c);
    }
    std::vector<uint8_t> buffer;
    // Whole clusters are copied, with the bytes behind the file's end: those 5000 bytes move as
    // 6144.
    const uint64_t bytes = needed * cb;
    for (uint64_t at = 0; at < bytes; at += kGather) {
        buffer.resize(static_cast<size_t>(std::min<uint64_t>(kGather, bytes - at)));
        if (!volume.read_chain(old, at, buffer.data(), buffer.size()) ||
            !volume.write_chain(copy, at, buffer.data(), buffer.size())) {
            undo();
            return DosError::AccessDenied;
        }
    }
    // The links are made after the data has been written, so the FAT never describes a copy whose
    // bytes are not there.
    for (size_t i = 0; i + 1 < copy.size(); ++i) volume.set_next(copy[i], copy[i + 1]);
    if (!volume.flush_fat()) {
        undo();
        return DosError::AccessDenied;
    }
    first = copy[0];
    return DosError::None;
}

// With a replacement the slot stays in use under the new entry and only the long-name parts go,
// since they belong to the old name. Without one, the slot gets the deleted mark and not an end
// mark, which would hide the entries behind it.
DosError FatDisk::drop_entry(FatDir& dir, size_t slot, const FatEntry* replacement) {
    const size_t first = name_start(dir, slot);
    std::vector<uint8_t> before(dir.slot(first), dir.slot(slot) + kFatEntrySize);
    for (size_t s = first; s < slot; ++s) dir.slot(s)[0] = kFatDeleted;
    if (replacement)
        fat_entry_encode(*replacement, dir.slot(slot));
    else
        dir.slot(slot)[0] = kFatDeleted;
    DosError e = write_slots(dir, first, slot - first + 1);
    if (e != DosError::None) std::copy(before.begin(), before.end(), dir.slot(first));
    return e;
}

DosError FatDisk::free_chain(uint32_t first) {
    if (first == 0) return DosError::None;
    std::vector<uint32_t> chain;
    // A broken chain is left allocated and still counts as success: the space is lost, but no
    // other file's clusters are freed.
    if (!volume.chain(first, chain)) return DosError::None;
    for (uint32_t c : chain) volume.set_next(c, kFatFree);
    return volume.flush_fat() ? DosError::None : DosError::AccessDenied;
}

// Each call adds one to refs and needs its own release. For a file already open the entry passed
// in is ignored, as the shared node may be ahead of it.
std::shared_ptr<FatNode> FatDisk::node(FatDir& dir, size_t slot, const FatEntry& entry) {
    auto key = std::make_pair(static_cast<const FatDir*>(&dir), slot);
    if (auto open = nodes_[key].lock()) {
        ++open->refs;
        return open;
    }
    auto n = std::make_shared<FatNode>();
    n->dir = &dir;
    n->slot = slot;
    n->entry = entry;
    n->size = entry.size;
    const uint32_t cb = volume.layout().cluster_bytes;
    const uint64_t needed = (static_cast<uint64_t>(entry.size) + cb - 1) / cb;
    // An entry with neither cluster nor size is an empty file: its chain stays empty and it is not
    // damaged. An empty file that does name a cluster has one looked at, hence the minimum of 1.
    if (entry.cluster != 0 || entry.size != 0) {
        bool whole =
            volume.chain(entry.cluster, n->chain, static_cast<uint32_t>(std::max<uint64_t>(needed, 1)));
        n->damaged = !whole || n->chain.size() < needed;
    }
    n->fresh.assign(n->chain.size(), false);
    n->refs = 1;
    nodes_[key] = n;
    return n;
}

bool FatDisk::is_open(const FatDir& dir, size_t slot) const {
    auto found = nodes_.find(std::make_pair(&dir, slot));
    return found != nodes_.end() && !found->second.expired();
}

// Nothing is committed here, so a commit has to come before the last release if changes are to
// reach the entry. After that the slot counts as closed, even if a caller still holds the shared
// pointer.
void FatDisk::release(FatNode& node) {
    if (--node.refs > 0) return;
    nodes_.erase(std::make_pair(static_cast<const FatDir*>(node.dir), node.slot));
}

DosError FatDisk::flush_pending(FatNode& node) {
    if (node.pending.empty()) return DosError::None;
    // The clusters under the run were made fresh when the bytes were taken in, so the file on the
    // disk is not touched. After a failure the bytes stay pending and can be tried again.
    if (!volume.write_chain(node.chain, node.pending_pos, node.pending.data(), node.pending.size()))
        return DosError::AccessDenied;
    node.pending.clear();
    return DosError::None;
}

DosError FatDisk::read(FatNode& node, uint32_t pos, void* out, uint16_t count, uint16_t& done) {
    done = 0;
    // Reading goes to the image, so bytes still gathered in memory must be there first.
    if (DosError e = flush_pending(node); e != DosError::None) return e;
    if (pos >= node.size) return DosError::None;
    const uint64_t held = static_cast<uint64_t>(node.chain.size()) * volume.layout().cluster_bytes;
    // The end is the least of the request, the file's size and what the chain holds, the last
    // mattering for a damaged file. At 4900 in a file of 5000, a read of 512 gives 100. At or past
    // the end, done is 0 and the result None.
    const uint64_t end = std::min<uint64_t>({static_cast<uint64_t>(pos) + count, node.size, held});
    if (end <= pos) return DosError::None;
    if (!volume.read_chain(node.chain, pos, out, static_cast<size_t>(end - pos)))
        return DosError::AccessDenied;
    done = static_cast<uint16_t>(end - pos);
    return DosError::None;
}

bool FatDisk::own_clusters(FatNode& node, size_t last, uint32_t pos, uint32_t end) {
    const uint32_t cb = volume.layout().cluster_bytes;
    // Clusters of the file as it is on the disk are written to copies, so that it stays whole until the
    // entry names the new chain. The old clusters before the written one are copied too (the new chain
    // must not leave the old one halfway, as the FAT would have to say so while the entry still names
    // it), and all of them when the chain grows (its old last cluster would have to point on).
    const size_t copied = std::min(last + 1, node.chain.size());
    // The fresh clusters being a prefix, the first old one is found without a walk over a long file.
    const size_t from = static_cast<size_t>(
        std::partition_point(node.fresh.begin(), node.fresh.end(), [](bool f) { return f; }) -
        node.fresh.begin());
    // The copies are taken first, so that a run of adjacent clusters goes in one read and one write.
    std::vector<uint32_t> old, copy;
    // With five clusters, two of them fresh, and last 3, clusters 2 and 3 are replaced and 4 stays
    // shared with the old chain. With last 6, clusters 2 to 4 are replaced and two more are added
    // below.
    for (size_t i = from; i < copied; ++i) {
        const uint32_t c = volume.allocate(!copy.empty() ? copy.back() : i > 0 ? node.chain[i - 1] : 0);
        if (c == 0) break;
        old.push_back(node.chain[i]);
        copy.push_back(c);
    }
    const size_t taken = from + copy.size();
    std::vector<uint8_t> buffer;
    auto transfer = [&](size_t lo, size_t hi) {
        if (lo >= hi) return true;
        const std::vector<uint32_t> a(old.begin() + (lo - from), old.begin() + (hi - from)),
            b(copy.begin() + (lo - from), copy.begin() + (hi - from));
        const uint64_t bytes = static_cast<uint64_t>(hi - lo) * cb;
        for (uint64_t at = 0; at < bytes; at += kGather) {
            buffer.resize(static_cast<size_t>(std::min<uint64_t>(kGather, bytes - at)));
            if (!volume.read_chain(a, at, buffer.data(), buffer.size()) ||
                !volume.write_chain(b, at, buffer.data(), buffer.size()))
                return false;
        }
        return true;
    };
    // Clusters the write covers whole need none of their old bytes.
    const size_t whole_from = static_cast<size_t>((static_cast<uint64_t>(pos) + cb - 1) / cb),
                 whole_to = std::max<size_t>(end / cb, whole_from);
    // With 2048-byte clusters and a write from 3000 to 9000, whole_from is 2 and whole_to is 4:
    // clusters 2 and 3 are skipped, while 0, 1 and 4 are copied if not yet fresh. truncate passes
    // an empty range at 0, so everything is copied.
    const bool moved = transfer(from, std::min(taken, std::max(from, whole_from))) &&
                       transfer(std::max(from, whole_to), taken);
    if (!moved) {
        // The node has not been changed yet, so giving back the copies is enough.
        for (uint32_t c : copy) volume.set_next(c, kFatFree);
        return false;
    }
    for (size_t k = 0; k < copy.size(); ++k) {
        // The old cluster keeps its FAT value until commit has written the entry, because the
        // entry on the disk still leads through it.
        node.retired.push_back(old[k]);
        node.chain[from + k] = copy[k];
        node.fresh[from + k] = true;
    }
    if (taken < copied) return false; // the volume is full
    while (node.chain.size() <= last) {
        const uint32_t c = volume.allocate(node.chain.empty() ? 0 : node.chain.back());
        if (c == 0) return false;
        node.chain.push_back(c);
        node.fresh.push_back(true);
    }
    return true;
}

DosError FatDisk::write(FatNode& node, uint32_t pos, const void* in, uint16_t count, uint16_t& done) {
    done = 0;
    if (node.damaged || !volume.writable()) return DosError::AccessDenied;
    // As in DOS, writing no bytes sets the file's length to pos, shorter or longer.
    if (count == 0) return truncate(node, pos);
    if (pos > node.size) { // the gap reads as zeros
        std::vector<uint8_t> zeros(std::min<size_t>(pos - node.size, 0xFFFF), 0);
        while (node.size < pos) {
            // Each inner write starts exactly at the file's end, so it does not come back into
            // this branch. A count has 16 bits: a gap of 100000 is filled with 65535 and then
            // 34465 zeros.
            uint16_t n = static_cast<uint16_t>(std::min<size_t>(pos - node.size, zeros.size())), wrote = 0;
            if (DosError e = write(node, node.size, zeros.data(), n, wrote); e != DosError::None) return e;
            if (wrote < n) return DosError::None; // the disk is full
        }
    }
    const uint32_t cb = volume.layout().cluster_bytes;
    uint64_t end = static_cast<uint64_t>(pos) + count;
    // A FAT file's size has 32 bits, so the write is cut at the largest value it can hold.
    if (end > 0xFFFFFFFFull) end = 0xFFFFFFFFull;
    const size_t first = pos / cb, last = static_cast<size_t>((end - 1) / cb);
    if (!own_clusters(node, last, pos, static_cast<uint32_t>(end))) {
        // The disk is full: as much as the clusters won hold, as DOS writes short.
        const uint64_t held = static_cast<uint64_t>(node.chain.size()) * cb;
        // Only fresh clusters may be written. With 2048-byte clusters, a write from 3000 to 12000
        // that finds just the first three fresh ends at 6144, and done is 3144. If the cluster
        // under pos is not fresh, nothing is written.
        size_t owned = first;
        while (owned < node.chain.size() && node.fresh[owned]) ++owned;
        end = std::min<uint64_t>(end, std::min<uint64_t>(held, static_cast<uint64_t>(owned) * cb));
        if (end <= pos) return DosError::None;
    }
    const size_t size = static_cast<size_t>(end - pos);
    node.changed = true;
    // A write joins the run only if it starts where the run ends and fits the limit. Four writes
    // of 65535 bytes make 262140 and still fit in 262144; a fifth sends them out and starts anew.
    if (node.pending.empty() || pos != node.pending_pos + node.pending.size() ||
        node.pending.size() + size > kGather) {
        if (DosError e = flush_pending(node); e != DosError::None) return e;
        node.pending_pos = pos;
    }
    const auto* p = static_cast<const uint8_t*>(in);
    node.pending.insert(node.pending.end(), p, p + size);
    node.size = std::max<uint32_t>(node.size, static_cast<uint32_t>(end));
    done = static_cast<uint16_t>(size);
    return DosError::None;
}

DosError FatDisk::truncate(FatNode& node, uint32_t size) {
    if (node.damaged || !volume.writable()) return DosError::AccessDenied;
    if (size > node.size) {
        uint16_t done = 0;
        const uint8_t none = 0;
        // Growing: the last byte written makes the zeros before it.
        return write(node, size - 1, &none, 1, done);
    }
    // The pending run may lie in clusters about to be given up, and must go out while the chain
    // still reaches them.
    if (DosError e = flush_pending(node); e != DosError::None) return e;
    const uint32_t cb = volume.layout().cluster_bytes;
    const size_t keep = (static_cast<uint64_t>(size) + cb - 1) / cb;
    // A shorter chain ends at a cluster whose FAT value changes: what it keeps is copied first.
    if (keep > 0 && keep < node.chain.size() && !own_clusters(node, keep - 1, 0, 0))
        return DosError::AccessDenied;
    // No entry names a fresh cluster, so it is free at once; an old one waits in retired for the
    // commit. When keep equals the chain's length, only the size changes.
    for (size_t i = keep; i < node.chain.size(); ++i) {
        if (node.fresh[i])
            volume.set_next(node.chain[i], kFatFree);
        else
            node.retired.push_back(node.chain[i]);
    }
    if (keep < node.chain.size()) {
        node.chain.resize(keep);
        node.fresh.resize(keep);
    }
    node.size = size;
    node.changed = true;
    return DosError::None;
}

DosError FatDisk::commit(FatNode& node) {
    // A new file that has only taken its slot gets its entry written here only if changed is set,
    // even when it is empty.
    if (!node.changed) return DosError::None;
    if (DosError e = flush_pending(node); e != DosError::None) return e;
    const uint32_t end = volume.end_value();
    for (size_t i = 0; i < node.chain.size(); ++i) {
        const uint32_t want = i + 1 < node.chain.size() ? node.chain[i + 1] : end;
        // Values already right are left alone. If 5, 6, 7 became 20, 21, 7, only 20 and 21 are
        // set, and the old chain stays readable until the entry moves to 20.
        if (volume.next(node.chain[i]) != want) volume.set_next(node.chain[i], want);
    }
    if (!volume.flush_fat()) return DosError::AccessDenied;
    FatEntry& e = node.entry;
    e.cluster = node.chain.empty() ? 0 : node.chain[0];
    e.size = node.size;
    e.attr |= kAttrArchive;
    // A date set for the file explicitly is kept; otherwise the entry gets the time of the commit,
    // not of the write.
    if (!node.time_set) fat_stamp_now(e.date, e.time);
    std::vector<uint8_t> before(node.dir->slot(node.slot), node.dir->slot(node.slot) + kFatEntrySize);
    fat_entry_encode(e, node.dir->slot(node.slot));
    if (DosError w = write_slots(*node.dir, node.slot, 1); w != DosError::None) {
        // changed and retired are left as they are, so a later commit can try again and no old
        // cluster is freed while the disk's entry may name it.
        std::copy(before.begin(), before.end(), node.dir->slot(node.slot));
        return w;
    }
    // The entry now names these clusters, so the next write has to copy them before changing them.
    std::fill(node.fresh.begin(), node.fresh.end(), false);
    node.changed = false;
    if (node.retired.empty()) return DosError::None;
    // A stop before the last flush leaves these clusters marked as used but unreachable, with the
    // file whole.
    for (uint32_t c : node.retired) volume.set_next(c, kFatFree);
    node.retired.clear();
    return volume.flush_fat() ? DosError::None : DosError::AccessDenied;
}
