// Drives on damaged disk images: the input is laid over the start of a small sound FAT12 volume (boot
// sector, both FATs, the root and the first clusters), so that boot sectors, FATs, directory loops and
// chains past the end all come up. The drive is mounted if it can be, walked, read and written through
// DOS. Whatever the image holds: no crash, no hang, and nothing written beyond the image's end.
#include "platform/dos/dos.h"
#include "platform/machine/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kSector = 512, kSectors = 64;

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void entry(std::vector<uint8_t>& b, size_t at, const char* name, uint8_t attr, uint16_t cluster,
           uint32_t size) {
    std::memcpy(&b[at], name, 11);
    b[at + 11] = attr;
    put16(b, at + 24, 0x2081); // 1996-04-01
    put16(b, at + 26, cluster);
    put16(b, at + 28, static_cast<uint16_t>(size));
    put16(b, at + 30, static_cast<uint16_t>(size >> 16));
}

// 64 sectors: the boot sector, two FATs of one sector, a root of 16 entries, 60 clusters of one sector.
// The root holds a directory D (cluster 2, with a file in it) and A.TXT over clusters 3 and 4.
std::vector<uint8_t> sound_volume() {
    std::vector<uint8_t> b(kSector * kSectors, 0);
    b[0] = 0xEB, b[1] = 0x3C, b[2] = 0x90;
    std::memcpy(&b[3], "MSWIN4.1", 8);
    put16(b, 11, kSector);
    b[13] = 1;
    put16(b, 14, 1);
    b[16] = 2;
    put16(b, 17, 16);
    put16(b, 19, kSectors);
    b[21] = 0xF8;
    put16(b, 22, 1);
    b[510] = 0x55, b[511] = 0xAA;
    const uint8_t fat[] = {0xF8, 0xFF, 0xFF, 0xFF, 0x4F, 0x00, 0xFF, 0xFF, 0xFF};
    for (size_t copy = 1; copy <= 2; ++copy) std::memcpy(&b[copy * kSector], fat, sizeof fat);
    entry(b, 3 * kSector, "D          ", 0x10, 2, 0);
    entry(b, 3 * kSector + 32, "A       TXT", 0x20, 3, 700);
    entry(b, 4 * kSector, ".          ", 0x10, 2, 0);
    entry(b, 4 * kSector + 32, "..         ", 0x10, 0, 0);
    entry(b, 4 * kSector + 64, "B       TXT", 0x20, 5, 10);
    for (size_t i = 5 * kSector; i < 8 * kSector; ++i) b[i] = static_cast<uint8_t>('a' + i % 26);
    return b;
}

const std::string& image_path() {
    static std::string path = [] {
        char pattern[] = "/tmp/pakvero-fuzz-image-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(pattern);
    }();
    return path;
}

std::string read_all(const char* path) {
    DosHandle h = kNoHandle;
    std::string out;
    if (dos_open(path, kOpenRead, h) != DosError::None) return out;
    char buffer[4096];
    uint16_t done = 0;
    while (out.size() < 65536 && dos_read(h, buffer, sizeof buffer, done) == DosError::None && done)
        out.append(buffer, done);
    dos_close(h);
    return out;
}

// Every entry below dir, a few levels deep (a directory that holds itself would go on for ever).
void walk(const std::string& dir, int depth) {
    if (depth > 3) return;
    DosFindRecord r{};
    std::vector<std::pair<std::string, bool>> found;
    for (DosError e = dos_find_first((dir + "\\*.*").c_str(), 0x16, r);
         e == DosError::None && found.size() < 64; e = dos_find_next(r))
        if (std::strcmp(r.name, ".") && std::strcmp(r.name, ".."))
            found.emplace_back(dir + "\\" + r.name, (r.attr & kAttrDirectory) != 0);
    for (const auto& [path, is_dir] : found) {
        if (is_dir)
            walk(path, depth + 1);
        else
            read_all(path.c_str());
    }
}

void write_file(const char* path, size_t size) {
    DosHandle h = kNoHandle;
    if (dos_create(path, 0, h) != DosError::None) return;
    std::string text(size, 'x');
    uint16_t done = 0;
    dos_write(h, text.data(), static_cast<uint16_t>(size), done);
    dos_close(h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image = sound_volume();
    std::memcpy(image.data(), data, std::min(size, image.size()));
    FILE* f = std::fopen(image_path().c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);

    MachineProfile m = machine_default();
    for (auto& d : m.drives) d = DriveProfile{};
    m.drives[2].present = true;
    m.drives[2].image_file = image_path();
    std::string error;
    if (!machine_install(m, error)) return 0; // refused with a reason: as it should be

    walk("C:", 0);
    write_file("C:\\NEW.TXT", 3000);
    dos_mkdir("C:\\D\\SUB");
    write_file("C:\\D\\SUB\\IN.TXT", 700);
    DosHandle h = kNoHandle;
    if (dos_open("C:\\A.TXT", kOpenReadWrite, h) == DosError::None) {
        uint32_t pos = 0;
        uint16_t done = 0;
        dos_seek(h, 600, kSeekSet, pos);
        dos_write(h, "changed in the middle", 21, done);
        dos_seek(h, 100, kSeekSet, pos);
        dos_write(h, "", 0, done);
        dos_close(h);
    }
    dos_rename("C:\\D\\B.TXT", "C:\\B2.TXT");
    dos_replace("C:\\NEW.TXT", "C:\\A.TXT");
    dos_set_attr("C:\\B2.TXT", kAttrHidden);
    dos_delete("C:\\B2.TXT");
    dos_rmdir("C:\\D\\SUB");
    walk("C:", 0);
    machine_reset();

    struct stat st {};
    if (stat(image_path().c_str(), &st) != 0 || static_cast<size_t>(st.st_size) != image.size())
        __builtin_trap();
    return 0;
}
