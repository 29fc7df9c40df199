/*
 * Builds a library from host files. The arguments become a list of names and paths, and bad or
 * repeated names are refused before the output is opened. Each member is then read through a
 * mapping for its CRC, again for compression and, when the compressed form is not kept, once more
 * for the stored copy, with pages let go along the way. Its header goes in last, into a gap left
 * before the data, because sizes and method are known only then. Everything lands in a temporary
 * file that takes the library's name after the final check.
 */
#include "redlib.h"

#include "codec/crc.h"
#include "codec/lh5.h"
#include "codec/lh5_encoder.h"
#include "codec/member_blocks.h"
#include "dosform/dos_names.h"
#include "dosform/dos_stamps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace redlib {

namespace {

// The start value -1 equals no percentage, so even 0% is drawn, and write_compressed can tell from
// it whether a progress line was drawn at all.
struct Progress {
    std::string name;
    int shown = -1;
};

// Redraws the line only when the whole percentage changes: 524288 of 1048576 bytes gives 50, and
// further calls stay silent until 51. A total of zero counts as 100, which avoids the division.
void show_progress(void* context, size_t done, size_t total) {
    Progress& p = *static_cast<Progress*>(context);
    const int percent = total ? static_cast<int>(done * 100 / total) : 100;
    if (percent != p.shown) {
        std::fprintf(stderr, "\r  %-12s %3d%%", p.name.c_str(), percent);
        p.shown = percent;
    }
}

} // namespace

namespace {

struct Source {
    std::string name; // the member's name, upper case
    std::string path; // the host file
};

std::string plural(size_t n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// The files the arguments name, in order; a directory's files sorted by path. False with a message.
bool gather(const std::vector<std::string>& arguments, std::vector<Source>& out) {
    namespace fs = std::filesystem;
    for (const std::string& a : arguments) {
        std::error_code error;
        const size_t equals = a.find('=');
        // An existing path wins over the NAME=PATH reading, so a file whose own name holds an
        // equals sign can still be added. The split is at the first sign, so PATH may contain more
        // of them; an argument that starts with one is taken as a plain path.
        if (!fs::exists(a, error) && equals != std::string::npos && equals > 0) {
            out.push_back({dos_upper(a.substr(0, equals)), a.substr(equals + 1)});
            continue;
        }
        if (fs::is_directory(a, error)) {
            std::vector<std::string> found;
            for (auto it = fs::recursive_directory_iterator(a, error);
                 !error && it != fs::recursive_directory_iterator(); it.increment(error))
                if (it->is_regular_file(error)) found.push_back(it->path().string());
            if (error) {
                std::fprintf(stderr, "redlib: %s: cannot be read: %s\n", a.c_str(), error.message().c_str());
                return false;
            }
            // Directory iteration has no defined order; sorting gives the same member order for
            // the same tree.
            std::sort(found.begin(), found.end());
            // Only the last path component becomes the name, so equal file names in two
            // subdirectories collide and create refuses them.
            for (const std::string& path : found)
                out.push_back({dos_upper(fs::path(path).filename().string()), path});
            continue;
        }
        out.push_back({dos_upper(fs::path(a).filename().string()), a});
    }
    return true;
}

// Large files pass through in pieces of this size, each let go once done.
constexpr size_t kPiece = 1 << 20;

// CRC of the expanded bytes, carried from piece to piece; empty data yields kCrcStart. The
// released pages are read from the file again when the member is written.
uint16_t file_crc(const FileBytes& data) {
    uint16_t crc = kCrcStart;
    for (size_t at = 0; at < data.size(); at += kPiece) {
        crc = crc16_update(crc, data.data() + at, std::min(kPiece, data.size() - at));
        data.release(at + kPiece);
    }
    return crc;
}

// Reports no failure itself: a write error stays set in the stream, where create finds it after
// writing the header.
void write_stored(std::fstream& out, const FileBytes& data) {
    for (size_t at = 0; at < data.size(); at += kPiece) {
        out.write(reinterpret_cast<const char*>(data.data() + at),
                  static_cast<std::streamsize>(std::min(kPiece, data.size() - at)));
        data.release(at + kPiece);
    }
}

// Context of the encoder's progress callback. It is needed even when nothing is shown, since the
// same callback releases the input pages.
struct Compressing {
    const FileBytes* data;
    Progress progress;
    bool show = false;
};

// After each block: the input behind the compressor's window is let go.
void compressed_so_far(void* context, size_t done, size_t total) {
    Compressing& c = *static_cast<Compressing*>(context);
    // Matches can still reach back one window from the current position, so the last
    // kLh5WindowSize bytes stay.
    if (done > kLh5WindowSize) c.data->release(done - kLh5WindowSize);
    if (c.show) show_progress(&c.progress, done, total);
}

// The stored form of the compressed member, written as it is made; its size.
uint64_t write_compressed(std::fstream& out, const FileBytes& data, const std::string& name,
                          bool on_terminal) {
    // First link of the output chain: lh5_encode hands code bytes to the sink below, which adds
    // them to blocks, which writes to out through this function.
    MemberBlockWriter blocks(
        [](void* context, const uint8_t* bytes, size_t n) {
            static_cast<std::fstream*>(context)->write(reinterpret_cast<const char*>(bytes),
                                                       static_cast<std::streamsize>(n));
        },
        &out);
    Compressing c{&data, Progress{name}, on_terminal && data.size() >= (1u << 20)};
    Lh5EncodeOptions options;
    options.progress = compressed_so_far;
    options.progress_context = &c;
    options.sink = [](void* context, const uint8_t* bytes, size_t n) {
        static_cast<MemberBlockWriter*>(context)->add(bytes, n);
    };
    options.sink_context = &blocks;
    lh5_encode(data.data(), data.size(), options);
    // Returns the cursor to the line's start, so that the member's summary line in create
    // overwrites the progress.
    if (c.progress.shown >= 0) std::fprintf(stderr, "\r");
    // The stream ends with its last code bits: other LHA readers take a byte after them for another block.
    return blocks.finish();
}

} // namespace

// Returns 0 on success and 1 on any failure, after printing the reason. An existing library is
// untouched until the final rename.
int create(const std::string& library, const std::vector<std::string>& arguments, Choice choice) {
    std::vector<Source> sources;
    if (!gather(arguments, sources)) return 1;
    std::set<std::string> names;
    for (const Source& source : sources) {
        const std::string fault = dos_name_fault(source.name);
        if (!fault.empty()) {
            std::fprintf(
                stderr, "redlib: %s: \"%s\" is not a DOS name: %s (NAME=PATH stores it under another name)\n",
                source.path.c_str(), source.name.c_str(), fault.c_str());
            return 1;
        }
        // Names were put in upper case by gather, so readme.txt and README.TXT count as the same
        // member.
        if (!names.insert(source.name).second) {
            std::fprintf(stderr,
                         "redlib: %s: a second member named %s (NAME=PATH stores it under another name)\n",
                         source.path.c_str(), source.name.c_str());
            return 1;
        }
    }
    const bool on_terminal = isatty(2);

    // Written beside the target first, so that a failure leaves no half library behind.
    const std::string temporary = library + ".part";
    std::fstream out(temporary, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    // Common exit while the temporary file is open. The caller builds the message first, so errno
    // is read before close and remove can change it; format must hold exactly one %s.
    auto fail = [&](const char* format, const std::string& what) {
        std::fprintf(stderr, format, what.c_str());
        out.close();
        std::remove(temporary.c_str());
        return 1;
    };
    if (!out) return fail("redlib: %s\n", library + ": cannot be written: " + std::strerror(errno));
    uint64_t total = 0;
    for (const Source& source : sources) {
        const std::string& name = source.name;
        const std::string& path = source.path;
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return fail("redlib: %s: not a readable file\n", path);
        FileBytes data;
        std::string message;
        if (!data.open(path, message)) return fail("redlib: %s\n", message);

        LibraryRecord r;
        r.type = kRecordMember;
        struct tm local {};
        // DOS stamps carry no time zone, so local time is stored; extract turns it back with
        // mktime.
        localtime_r(&st.st_mtime, &local);
        dos_stamp_from_calendar(local, r.date, r.time);
        r.expanded_size = static_cast<uint32_t>(data.size());
        r.crc = file_crc(data);
        r.part_flags = kPartEndsMember;
        // The copy takes the terminating zero along and checks no length itself: it relies on the
        // name having passed dos_name_fault.
        std::memcpy(r.name, name.c_str(), name.size() + 1);

        // The member goes out as it is made, behind a header filled in once its size is known.
        const uint64_t header_at = total;
        out.seekp(static_cast<std::streamoff>(header_at + kRecordHeaderSize));
        uint64_t compressed = 0;
        if (choice != Choice::Store) compressed = write_compressed(out, data, name, on_terminal);
        // Smaller keeps the compressed form only if it saves something: 1000 bytes that compress
        // to 1000 are stored. Compress keeps it even when it is larger.
        const bool compress =
            choice == Choice::Compress || (choice == Choice::Smaller && compressed < data.size());
        if (!compress) {
            // Back to the first data byte, so that the plain bytes overwrite the rejected
            // compressed form.
            out.seekp(static_cast<std::streamoff>(header_at + kRecordHeaderSize));
            write_stored(out, data);
        }
        // Clamped so that the cast cannot wrap to a small number; a member that large also fails
        // the 4 GB test on total below.
        r.stored_size =
            static_cast<uint32_t>(std::min<uint64_t>(compress ? compressed : data.size(), 0xFFFFFFFF));
        r.method = compress ? kMethodCompressed : kMethodStored;
        // Stored data is the expanded data itself, so one CRC serves both fields; a compressed
        // member gets the fixed value 0xFFFF here.
        r.stored_crc = compress ? 0xFFFF : r.crc;
        total += kRecordHeaderSize + (compress ? compressed : uint64_t{data.size()});
        // Header and data both count: a total of exactly 0xFFFFFFFF passes, one byte more does
        // not.
        if (total > 0xFFFFFFFFull) return fail("redlib: %s: the library would pass 4 GB\n", path);
        uint8_t header[kRecordHeaderSize];
        encode_record_header(r, header);
        out.seekp(static_cast<std::streamoff>(header_at));
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        // Stream errors persist, so this one test also covers the data writes made through the
        // sinks.
        if (!out) return fail("redlib: %s\n", library + ": cannot be written: " + std::strerror(errno));
        if (on_terminal)
            std::fprintf(stderr, "  %-12s %10u -> %10u  %s\n", name.c_str(), r.expanded_size, r.stored_size,
                         method_name(r.method).c_str());
    }
    out.close();
    // A member stored after its compressed form came out larger leaves that form's tail behind it.
    std::error_code cut;
    // Must follow the close, which flushes what is still buffered. Everything below total has been
    // rewritten by then, so cutting there removes only the leftover tail.
    if (!out.fail()) std::filesystem::resize_file(temporary, total, cut);
    if (out.fail() || cut || std::rename(temporary.c_str(), library.c_str()) != 0) {
        const std::string reason = cut ? cut.message() : std::strerror(errno);
        std::remove(temporary.c_str());
        std::fprintf(stderr, "redlib: %s: cannot be written: %s\n", library.c_str(), reason.c_str());
        return 1;
    }
    std::fprintf(stderr, "redlib: %s: %s, %llu bytes\n", library.c_str(),
                 plural(sources.size(), "member").c_str(), static_cast<unsigned long long>(total));
    return 0;
}

} // namespace redlib
