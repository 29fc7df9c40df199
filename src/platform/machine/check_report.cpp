// The findings file of a script check, read by the joining tool.
#include "platform/machine/check_report.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::FILE*& findings() {
    static std::FILE* file = nullptr;
    return file;
}

} // namespace

bool check_requested() {
    const char* path = std::getenv("PAKVERO_CHECK");
    return path && *path;
}

void check_report_line(const std::string& line) {
    std::FILE*& file = findings();
    if (!file) {
        if (!check_requested()) return;
        file = std::fopen(std::getenv("PAKVERO_CHECK"), "w");
        if (!file) return;
    }
    // Each line reaches the file at once: a check that stops early still leaves what it found.
    std::fprintf(file, "%s\n", line.c_str());
    std::fflush(file);
}
