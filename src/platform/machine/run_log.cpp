// The run record: one JSON line per event, written as the run goes.
#include "platform/machine/run_log.h"

#include "platform/drives/drive.h"
#include "platform/dos/drive_table.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct RunLog {
    std::FILE* file = nullptr;
    bool failed = false;
};

RunLog& run_log() {
    static RunLog log;
    return log;
}

} // namespace

bool run_log_active() {
    const char* path = std::getenv("PAKVERO_LOG");
    return path && *path;
}

void run_log_line(const std::string& line) {
    RunLog& log = run_log();
    if (!log.file) {
        if (log.failed || !run_log_active()) return;
        const char* path = std::getenv("PAKVERO_LOG");
        log.file = std::fopen(path, "w");
        if (!log.file) {
            log.failed = true;
            std::fprintf(stderr, "PAKVERO_LOG: cannot write the record %s: %s\n", path, std::strerror(errno));
            return;
        }
    }
    std::fprintf(log.file, "%s\n", line.c_str());
    std::fflush(log.file);
}

void run_log_close() {
    RunLog& log = run_log();
    if (log.file) std::fclose(log.file);
    log = RunLog{};
}

std::string dos_host_path(const char* path) {
    // Looking the path up must not leave a DOS error behind for a later message.
    const uint16_t error = dos_last_error();
    DosPath p;
    Drive* drive = nullptr;
    std::string host;
    if (drive_prepare(path, false, false, p, drive) == DosError::None && drive)
        host = drive->host_path(p.path);
    dos_set_last_error(error);
    return host;
}
