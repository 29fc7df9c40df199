// The run record: one JSON line per event, written as the run goes.
#include "platform/machine/run_log.h"

#include "platform/dos/drive_table.h"
#include "platform/drives/drive.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

struct RunLog {
    std::FILE* file = nullptr;
    bool failed = false;
};

// The record's descriptor, for a signal handler, which may not touch the stream.
volatile std::sig_atomic_t g_log_fd = -1;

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
        g_log_fd = fileno(log.file);
    }
    std::fprintf(log.file, "%s\n", line.c_str());
    std::fflush(log.file);
}

void run_log_stopped(int sig) {
    const int fd = g_log_fd;
    if (fd < 0) return;
    // Put together by hand: nothing that might allocate or lock runs in a handler.
    const char* name = sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGQUIT";
    const int status = 128 + sig;
    const char digits[] = {static_cast<char>('0' + status / 100), static_cast<char>('0' + status / 10 % 10),
                           static_cast<char>('0' + status % 10), 0};
    const char* parts[] = {"{\"event\":\"end\",\"status\":", digits, ",\"stopped\":\"", name, "\"}\n"};
    char line[96];
    size_t n = 0;
    for (const char* part : parts)
        for (; *part && n < sizeof line; ++part) line[n++] = *part;
    for (size_t done = 0; done < n;) {
        const ssize_t wrote = write(fd, line + done, n - done);
        if (wrote <= 0) return;
        done += static_cast<size_t>(wrote);
    }
}

void run_log_close() {
    RunLog& log = run_log();
    g_log_fd = -1;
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
