#include "redlib.h"

#include "../dos_name.h"
#include "engine/crc.h"
#include "engine/lh5_encoder.h"
#include "engine/member_blocks.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace redlib {

namespace {

struct Progress {
    std::string name;
    int shown = -1;
};

void show_progress(void* context, size_t done, size_t total) {
    Progress& p = *static_cast<Progress*>(context);
    const int percent = total ? static_cast<int>(done * 100 / total) : 100;
    if (percent != p.shown) {
        std::fprintf(stderr, "\r  %-12s %3d%%", p.name.c_str(), percent);
        p.shown = percent;
    }
}

} // namespace

int create(const std::string& library, const std::vector<std::string>& files, Choice choice) {
    std::set<std::string> names;
    std::vector<uint8_t> out;
    for (const std::string& path : files) {
        const std::string name = tools::upper(std::filesystem::path(path).filename().string());
        if (!tools::dos_file_name(name)) {
            std::fprintf(stderr,
                         "redlib: %s: \"%s\" is not a DOS name (8 characters, a period, 3 characters)\n",
                         path.c_str(), name.c_str());
            return 1;
        }
        if (!names.insert(name).second) {
            std::fprintf(stderr, "redlib: %s: a second member named %s\n", path.c_str(), name.c_str());
            return 1;
        }
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "redlib: %s: not a readable file\n", path.c_str());
            return 1;
        }
        std::vector<uint8_t> data;
        std::string message;
        if (!read_file(path, data, message)) {
            std::fprintf(stderr, "redlib: %s\n", message.c_str());
            return 1;
        }

        LibraryRecord r;
        r.type = kRecordMember;
        tools::dos_stamp(st.st_mtime, r.date, r.time);
        r.expanded_size = static_cast<uint32_t>(data.size());
        r.crc = crc16_update(kCrcStart, data.data(), data.size());
        r.part_flags = kPartEndsMember;
        std::memcpy(r.name, name.c_str(), name.size() + 1);

        std::vector<uint8_t> stored;
        bool compressed = false;
        if (choice != Choice::Store) {
            Progress progress{name};
            Lh5EncodeOptions options;
            if (data.size() >= (1u << 20)) {
                options.progress = show_progress;
                options.progress_context = &progress;
            }
            const std::vector<uint8_t> stream = lh5_encode(data.data(), data.size(), options);
            if (progress.shown >= 0) std::fprintf(stderr, "\r");
            stored = member_stored_form(stream.data(), stream.size());
            compressed = choice == Choice::Compress || stored.size() < data.size();
        }
        if (compressed) {
            r.method = kMethodCompressed;
            r.stored_crc = 0xFFFF;
        } else {
            stored = std::move(data);
            r.method = kMethodStored;
            r.stored_crc = r.crc;
        }
        if (stored.size() > 0xFFFFFFFFull - out.size()) {
            std::fprintf(stderr, "redlib: %s: the library would pass 4 GB\n", path.c_str());
            return 1;
        }
        r.stored_size = static_cast<uint32_t>(stored.size());
        uint8_t header[kRecordHeaderSize];
        encode_record_header(r, header);
        out.insert(out.end(), header, header + kRecordHeaderSize);
        out.insert(out.end(), stored.begin(), stored.end());
        std::fprintf(stderr, "  %-12s %10u -> %10u  %s\n", name.c_str(), r.expanded_size, r.stored_size,
                     method_name(r.method).c_str());
    }

    // Written beside the target first, so that a failure leaves no half library behind.
    const std::string temporary = library + ".part";
    {
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!f.flush()) {
            std::fprintf(stderr, "redlib: %s: cannot be written\n", library.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), library.c_str()) != 0) {
        std::fprintf(stderr, "redlib: %s: cannot be written\n", library.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    std::fprintf(stderr, "redlib: %s: %zu members, %zu bytes\n", library.c_str(), files.size(), out.size());
    return 0;
}

} // namespace redlib
