// The FAT peers that check disk images from outside: mkfs.fat and fsck.fat (dosfstools), mdir, mcopy,
// mtype and mattrib (mtools). A missing tool skips its test, unless PAKVERO_REQUIRE_PEERS=1 (as in
// CI), where it fails.
#pragma once

#include "tools/tool_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fatpeer {

// dosfstools lives in sbin, which a plain user's PATH may lack.
inline std::string tool(const std::string& name) {
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
        if (std::system(("test -x " + std::string(dir) + name).c_str()) == 0) return dir + name;
    return "";
}

inline bool peers_required() {
    const char* v = std::getenv("PAKVERO_REQUIRE_PEERS");
    return v && std::string(v) == "1";
}

inline std::string missing() {
    for (const char* t : {"mkfs.fat", "fsck.fat", "mdir", "mcopy", "mtype", "mattrib"})
        if (tool(t).empty()) return t;
    return "";
}

#define REQUIRE_FAT_PEERS()                                                                                  \
    do {                                                                                                     \
        const std::string absent = fatpeer::missing();                                                       \
        if (!absent.empty()) {                                                                               \
            if (fatpeer::peers_required()) FAIL() << absent << " is not installed";                          \
            GTEST_SKIP() << absent << " is not installed";                                                   \
        }                                                                                                    \
    } while (0)

inline std::string sq(const std::string& s) {
    return "'" + s + "'";
}

// A fresh floppy image of kb kilobytes (160 ... 2880), with mkfs.fat's further options.
inline tooltest::Result make_floppy(const std::string& image, int kb, const std::string& options = "") {
    std::remove(image.c_str());
    return tooltest::run(tool("mkfs.fat") + " " + options + " -C " + sq(image) + " " + std::to_string(kb));
}

constexpr uint32_t kPartitionStart = 2048; // sectors: 1 MB, as partitioning tools place the first one

// A hard-disk image of mb megabytes with a master boot record whose entry slot (1-4) holds one FAT16
// partition from 1 MB to the end; the other entries are empty.
inline tooltest::Result make_hard_disk(const std::string& image, int mb, int slot = 1) {
    const uint32_t sectors = static_cast<uint32_t>(mb) * 2048 - kPartitionStart;
    std::vector<uint8_t> mbr(512, 0);
    uint8_t* e = &mbr[446 + (slot - 1) * 16];
    e[4] = 0x06;
    for (int i = 0; i < 4; ++i) {
        e[8 + i] = static_cast<uint8_t>(kPartitionStart >> (8 * i));
        e[12 + i] = static_cast<uint8_t>(sectors >> (8 * i));
    }
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    tooltest::write_bytes(image, mbr);
    if (std::system(("truncate -s " + std::to_string(mb) + "M " + sq(image)).c_str()) != 0) return {};
    return tooltest::run(tool("mkfs.fat") + " -F 16 --offset " + std::to_string(kPartitionStart) + " " +
                         sq(image) + " " + std::to_string(sectors / 2));
}

// The volume's bytes offset into the image, for mtools' image@@offset.
inline std::string at(const std::string& image, uint64_t offset) {
    return sq(image + (offset ? "@@" + std::to_string(offset) : ""));
}

// fsck.fat -n of the volume at offset (copied out first: fsck.fat reads whole files only).
inline tooltest::Result fsck(const std::string& image, uint64_t offset = 0) {
    std::string target = image;
    if (offset) {
        target = image + ".part";
        if (std::system(("dd if=" + sq(image) + " of=" + sq(target) +
                         " bs=512 skip=" + std::to_string(offset / 512) + " status=none")
                            .c_str()) != 0)
            return {};
    }
    tooltest::Result r = tooltest::run(tool("fsck.fat") + " -n " + sq(target));
    if (offset) std::remove(target.c_str());
    return r;
}

// What fsck.fat -n finds beyond what a run stopped at any write may leave: clusters taken and not
// yet named by an entry, and the second FAT behind the first. Empty when nothing else is wrong.
inline std::vector<std::string> unexpected_findings(const std::string& image, uint64_t offset = 0) {
    std::vector<std::string> found;
    const std::string report = fsck(image, offset).output;
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        const std::string line = report.substr(start, end - start);
        start = end + 1;
        const bool allowed = line.empty() || line.rfind("fsck.fat ", 0) == 0 ||
                             line.find(" files, ") != std::string::npos || line.rfind("Reclaimed ", 0) == 0 ||
                             line == "Leaving filesystem unchanged." ||
                             line == "FATs differ but appear to be intact." || line == "  Using first FAT.";
        if (!allowed) found.push_back(line);
    }
    return found;
}

// An mtools command on the volume: "mdir -/ ::", "mtype ::A.TXT".
inline tooltest::Result mtools(const std::string& command, const std::string& image, uint64_t offset = 0) {
    const size_t blank = command.find(' ');
    return tooltest::run("MTOOLS_SKIP_CHECK=1 " + command.substr(0, blank) + " -i " + at(image, offset) +
                         command.substr(blank));
}

// A file's bytes as mtools reads them.
inline std::string mread(const std::string& image, const std::string& dos, uint64_t offset = 0) {
    const std::string command =
        "MTOOLS_SKIP_CHECK=1 mcopy -n -i " + at(image, offset) + " " + sq("::" + dos) + " - 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return "<unreadable>";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    const int status = pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "<unreadable>";
}

} // namespace fatpeer
