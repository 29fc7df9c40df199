/*
 * Opens a library or combined file through a memory mapping, lists its records and verifies
 * members. load_library finds where the library starts and lets walk check and collect the
 * headers, leaving the member data alone. member_check later expands or passes on one member's
 * data, using the offsets that walk has verified, so records must come from the same Library.
 * Damage to the record chain is kept in lib.error, while failure to open or recognise the file is
 * returned with a message.
 */
#include "redlib.h"

#include "../bindler/combined_layout.h"
#include "codec/crc.h"
#include "codec/member_blocks.h"
#include "codec/member_expand.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace redlib {

// The size comes from seeking to the end, so the input must be seekable. An empty file succeeds
// and leaves out empty.
bool read_file(const std::string& path, std::vector<uint8_t>& out, std::string& message) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        message = path + ": " + std::strerror(errno);
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        message = path + ": cannot be read";
        return false;
    }
    if (size > 0xFFFFFFFFll) {
        message = path + ": larger than 4 GB";
        return false;
    }
    in.seekg(0);
    out.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        message = path + ": read error";
        return false;
    }
    return true;
}

FileBytes::~FileBytes() {
    if (mapped_) munmap(const_cast<uint8_t*>(data_), size_);
}

// Lets go of whole pages from the start up to offset, rounded down: with pages of 4096 bytes,
// 10000 releases 8192. The data stays readable, because a later access loads the pages from the
// file again.
void FileBytes::release(size_t offset) const {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t length = std::min(offset, size_) / page * page;
    if (mapped_ && length > 0) madvise(const_cast<uint8_t*>(data_), length, MADV_DONTNEED);
}

bool FileBytes::open(const std::string& path, std::string& message) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        message = path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        message = path + ": not a file";
        ::close(fd);
        return false;
    }
    // Sizes in a record have 32 bits, so 0xFFFFFFFF is the largest file accepted.
    if (st.st_size > 0xFFFFFFFFll) {
        message = path + ": larger than 4 GB";
        ::close(fd);
        return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    // mmap refuses a length of 0. An empty file therefore opens without a mapping, and the
    // destructor has nothing to undo.
    if (size_ > 0) {
        void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            message = path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        data_ = static_cast<const uint8_t*>(p);
        mapped_ = true;
    }
    ::close(fd);
    // The mapping stays valid after its descriptor is closed.
    return true;
}

namespace {

std::string at_offset(size_t offset) {
    return " at offset " + std::to_string(offset);
}

// Stops at the first fault, because the start of each record is known only from the one before it.
// Records found up to then stay in the list.
void walk(Library& lib) {
    size_t at = lib.start;
    while (at < lib.bytes.size()) {
        if (lib.bytes.size() - at < kRecordHeaderSize) {
            lib.error = "truncated record header" + at_offset(at);
            return;
        }
        const uint8_t* raw = lib.bytes.data() + at;
        switch (check_record_header(raw)) {
        case RecordCheck::Ok: break;
        case RecordCheck::NotAHeader: lib.error = "no record header" + at_offset(at); return;
        case RecordCheck::UnknownType:
            lib.error = "unknown record type " + std::to_string(raw[2]) + at_offset(at);
            return;
        case RecordCheck::BadCrc: lib.error = "record header CRC does not match" + at_offset(at); return;
        }
        Record r;
        decode_record_header(raw, r.header);
        r.offset = at;
        r.data = at + kRecordHeaderSize;
        const uint16_t m = r.header.method;
        if (m != kMethodStored && m != kMethodStoredToo && m != kMethodCompressed) {
            lib.error = "member " + std::string(r.header.name) + " has unknown method " + std::to_string(m) +
                        at_offset(at) + " (the installer stops reading there)";
            return;
        }
        if (r.header.name[0] == '\0') {
            lib.error = "member without a name" + at_offset(at);
            return;
        }
        // Comparing with the bytes left avoids an addition that could wrap. With 1000 bytes in the
        // file and data at 900, a stored size of 100 fits and 101 does not.
        if (r.header.stored_size > lib.bytes.size() - r.data) {
            lib.error =
                "member " + std::string(r.header.name) + " runs past the end of the file" + at_offset(at);
            return;
        }
        lib.records.push_back(r);
        // A last record that ends exactly at the end of the file leaves the loop without an error.
        at = r.data + r.header.stored_size;
    }
}

} // namespace

// True means only that the file was opened and recognised; a broken record chain still returns
// true, with lib.error set.
bool load_library(const std::string& path, Library& lib, std::string& message) {
    if (!lib.bytes.open(path, message)) return false;
    // A library begins with a record; anything else must be a combined file.
    const bool plain =
        lib.bytes.empty() || (lib.bytes.size() >= 2 && lib.bytes[0] == 'R' && lib.bytes[1] == 'R');
    if (!plain) {
        lib.start = combined::library_offset(lib.bytes.data(), lib.bytes.size());
        // 0 can stand for "not found" because a file with a record at its very start was already
        // taken as plain.
        if (lib.start == 0) {
            message = path + ": neither a library nor a combined installation file";
            return false;
        }
        lib.combined = true;
    }
    walk(lib);
    return true;
}

namespace {

// Passes the pieces on and folds them into the member CRC.
struct Piece {
    MemberSink sink;
    void* context;
    uint16_t crc = kCrcStart;
};

void take_piece(void* context, const uint8_t* data, size_t size) {
    Piece& p = *static_cast<Piece*>(context);
    p.crc = crc16_update(p.crc, data, size);
    // Without a sink the data is only checked.
    if (p.sink) p.sink(p.context, data, size);
}

} // namespace

// Returns an empty string for a good member, otherwise the fault in words. The sink receives data
// before the final CRC is compared, so what it has written counts only once the result is empty.
std::string member_check(const Library& lib, const Record& r, MemberSink sink, void* context) {
    const LibraryRecord& h = r.header;
    const uint8_t* data = lib.bytes.data() + r.data;
    if (h.part != 0 || !(h.part_flags & kPartEndsMember))
        return "part " + std::to_string(h.part) + " of a member split over several records";
    Piece piece{sink, context};
    if (h.method == kMethodCompressed) {
        size_t bad = 0;
        switch (expand_member(data, h.stored_size, h.expanded_size, take_piece, &piece, &bad)) {
        case MemberExpand::Ok: break;
        case MemberExpand::BadBlock:
            // bad counts from 0, the message from 1.
            return "block " + std::to_string(bad + 1) + " of the compressed data is corrupted";
        case MemberExpand::BadTable: return "Bad table";
        case MemberExpand::CodeTooLong: return "internal error make_table";
        case MemberExpand::EndOfInput: return "the compressed data ends before the member does";
        }
    } else {
        // Stored data is passed on unchanged, so its length has to be the member's length already.
        if (h.stored_size != h.expanded_size) return "stored member whose two sizes differ";
        if (h.stored_crc != 0xFFFF && crc16_update(kCrcStart, data, h.stored_size) != h.stored_crc)
            return "stored data CRC does not match";
        take_piece(&piece, data, h.stored_size);
    }
    // This CRC covers the expanded bytes, so it also catches data that unpacks without complaint
    // but comes out wrong.
    if (piece.crc != h.crc) {
        char text[64];
        std::snprintf(text, sizeof text, "member CRC %04X, the header says %04X", piece.crc, h.crc);
        return text;
    }
    return "";
}

std::string method_name(uint16_t method) {
    switch (method) {
    case kMethodStored: return "stored";
    case kMethodStoredToo: return "stored(9)";
    case kMethodCompressed: return "compressed";
    default: return "method " + std::to_string(method);
    }
}

// Unpacks the DOS bit fields: the year counts from 1980 and the seconds in steps of two. The time
// 0x645C gives hour 12, minute 34 and 28 double seconds, shown as 12:34:56.
std::string stamp_text(uint16_t date, uint16_t time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", (date >> 9) + 1980, (date >> 5) & 15,
                  date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
    return text;
}

} // namespace redlib
