/*
 * Lists, tests and extracts libraries. Each command loads the library, goes through the records
 * that the walk found and ends with the walk's verdict, so a damaged library still yields its
 * readable members but returns 1. Testing and extracting share member_check and differ in the
 * sink: none for a test, a temporary file for an extraction.
 */
#include "redlib.h"

#include "dosform/dos_names.h"
#include "dosform/dos_stamps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <utime.h>

namespace redlib {

namespace {

// True does not mean the library is whole: a walk that stopped early is reported later by
// walk_status.
bool open_library(const std::string& path, Library& lib) {
    std::string message;
    if (load_library(path, lib, message)) return true;
    std::fprintf(stderr, "redlib: %s\n", message.c_str());
    return false;
}

// The walk's verdict: a library that could not be read to its end is bad input.
int walk_status(const std::string& path, const Library& lib) {
    if (lib.error.empty()) return 0;
    std::fprintf(stderr, "redlib: %s: %s\n", path.c_str(), lib.error.c_str());
    return 1;
}

// The host name of a member: one trailing period dropped, as the installer matches it, and nothing
// that is not a DOS name (no path may come out of a library).
bool host_name(const char* member, std::string& name) {
    name = member;
    if (!name.empty() && name.back() == '.') name.pop_back();
    return dos_file_name(name);
}

} // namespace

// Prints header fields only and checks no member data.
int list(const std::string& path) {
    Library lib;
    if (!open_library(path, lib)) return 1;
    if (lib.combined) std::printf("Library appended at offset %zu\n", lib.start);
    std::printf("%-13s %10s %10s  %-10s  %-19s  %-4s  %s\n", "Name", "Size", "Stored", "Method", "Date",
                "CRC", "Data CRC");
    // The headers hold 32-bit sizes, whose sums can pass 4 GB.
    uint64_t size = 0, stored = 0;
    for (const Record& r : lib.records) {
        const LibraryRecord& h = r.header;
        std::printf("%-13s %10u %10u  %-10s  %-19s  %04X  %04X\n", h.name, h.expanded_size, h.stored_size,
                    method_name(h.method).c_str(), stamp_text(h.date, h.time).c_str(), h.crc, h.stored_crc);
        size += h.expanded_size;
        stored += h.stored_size;
    }
    std::printf("%zu member%s, %llu bytes, %llu stored\n", lib.records.size(),
                lib.records.size() == 1 ? "" : "s", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(stored));
    return walk_status(path, lib);
}

// Goes on after a failed member, so that one run reports them all.
int test(const std::string& path) {
    Library lib;
    if (!open_library(path, lib)) return 1;
    int failed = 0;
    for (const Record& r : lib.records) {
        // The notice appears from 1 MiB up, and only on a terminal.
        const bool long_work = r.header.expanded_size >= (1u << 20) && isatty(2);
        if (long_work) std::fprintf(stderr, "  testing %-12s\r", r.header.name);
        const std::string problem = member_check(lib, r, nullptr, nullptr);
        // Blanks the notice: its text and a 12-character name take 22 columns, which 24 spaces
        // cover.
        if (long_work) std::fprintf(stderr, "%24s\r", "");
        if (problem.empty()) {
            std::printf("%-13s OK\n", r.header.name);
        } else {
            std::printf("%-13s FAILED: %s\n", r.header.name, problem.c_str());
            ++failed;
        }
    }
    const int walked = walk_status(path, lib);
    if (failed)
        std::fprintf(stderr, "redlib: %s: %d of %zu member%s failed\n", path.c_str(), failed,
                     lib.records.size(), lib.records.size() == 1 ? "" : "s");
    // Fails also when every member found is good but the walk stopped before the end of the file.
    return failed || walked ? 1 : 0;
}

// A bad name or a failed check skips that member and counts it, while a host file that cannot be
// written ends the run at once. Members extracted before that stay.
int extract(const std::string& path, const std::string& directory) {
    Library lib;
    if (!open_library(path, lib)) return 1;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    // This test decides, not the error code above, so a directory that already exists is fine.
    if (!std::filesystem::is_directory(directory)) {
        std::fprintf(stderr, "redlib: %s: not a directory\n", directory.c_str());
        return 1;
    }
    int failed = 0;
    for (const Record& r : lib.records) {
        std::string name;
        // Dropping the period can give two members one host name, as with README and README.; the
        // later one then replaces the earlier.
        if (!host_name(r.header.name, name)) {
            std::fprintf(stderr, "redlib: member \"%s\" is not a DOS name; not extracted\n", r.header.name);
            ++failed;
            continue;
        }
        // Written beside its name first, so that a member that fails its checks leaves nothing behind.
        const std::string target = (std::filesystem::path(directory) / name).string();
        const std::string temporary = target + ".part";
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        if (!f) {
            std::fprintf(stderr, "redlib: %s: cannot be written: %s\n", target.c_str(), std::strerror(errno));
            return 1;
        }
        // Captures nothing: the output file arrives through the context pointer, passed as &f
        // below.
        const auto write = [](void* context, const uint8_t* data, size_t size) {
            static_cast<std::ofstream*>(context)->write(reinterpret_cast<const char*>(data),
                                                        static_cast<std::streamsize>(size));
        };
        const std::string problem = member_check(lib, r, write, &f);
        // Closing flushes the buffer, so a late write error shows in f before the rename is tried.
        f.close();
        if (!problem.empty()) {
            std::remove(temporary.c_str());
            std::fprintf(stderr, "redlib: %s: %s; not extracted\n", name.c_str(), problem.c_str());
            ++failed;
            continue;
        }
        // A failed write and a failed rename end alike, with the temporary file removed.
        if (!f || std::rename(temporary.c_str(), target.c_str()) != 0) {
            const std::string reason = std::strerror(errno);
            std::remove(temporary.c_str());
            std::fprintf(stderr, "redlib: %s: cannot be written: %s\n", target.c_str(), reason.c_str());
            return 1;
        }
        // The stamp is read as local time, as create wrote it. It is set after the last write,
        // which would otherwise renew the file's time; a failure to set it does not fail the
        // member.
        std::tm local = dos_stamp_to_calendar(r.header.date, r.header.time);
        const std::time_t when = std::mktime(&local);
        const utimbuf times{when, when};
        utime(target.c_str(), &times);
        if (isatty(2)) std::fprintf(stderr, "  %-12s %10u\n", name.c_str(), r.header.expanded_size);
    }
    const int walked = walk_status(path, lib);
    return failed || walked ? 1 : 0;
}

} // namespace redlib
