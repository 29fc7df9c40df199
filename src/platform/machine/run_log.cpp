// The run record: one JSON line per event, written as the run goes.
#include "platform/machine/run_log.h"

#include "platform/dos/drive_table.h"
#include "platform/drives/drive.h"
#include "platform/front/cp437.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The state behind all the run_log functions. A null file means not started, closed or failed, and
// failed tells the last case apart: once set, no further start is tried until run_log_close resets
// it.
struct RunLog {
    std::FILE* file = nullptr;
    bool failed = false;
    std::string path;
    bool keep = false;
    std::vector<std::string> kept;
};

// The record's descriptor, for a signal handler, which may not touch the stream.
volatile std::sig_atomic_t g_log_fd = -1;

// Built at the first call, so a line can be logged at any stage of the start-up.
RunLog& run_log() {
    static RunLog log;
    return log;
}

} // namespace

bool run_log_active() {
    const char* path = std::getenv("PAKVERO_LOG");
    return path && *path;
}

bool run_log_start(std::string& error) {
    RunLog& log = run_log();
    // An open record or an absent setting counts as success. After an earlier failure this returns
    // false and leaves error untouched, since the reason was given then.
    if (log.file || log.failed || !run_log_active()) return !log.failed;
    log.path = std::getenv("PAKVERO_LOG");
    log.file = std::fopen(log.path.c_str(), "w");
    if (!log.file) {
        log.failed = true;
        error = "PAKVERO_LOG: cannot write the record " + log.path + ": " + std::strerror(errno);
        return false;
    }
    // Published only once the file is open, so the handler sees either -1 or a usable descriptor.
    g_log_fd = fileno(log.file);
    return true;
}

void run_log_line(const std::string& line) {
    RunLog& log = run_log();
    // Kept before any check of the file, so the plan has the line even when no record is set or
    // writing failed.
    if (log.keep) log.kept.push_back(line);
    if (!log.file) {
        std::string error;
        if (log.failed || !run_log_active()) return;
        if (!run_log_start(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
    }
    // A record that loses lines without a word would tell a different story than the run's: the first
    // error is said, and the run cannot end as a success.
    errno = 0;
    if (std::fprintf(log.file, "%s\n", line.c_str()) < 0 || std::fflush(log.file) != 0) {
        // A stream failure need not set errno; the zero stored before the write shows that, and
        // EIO stands in.
        const int cause = errno ? errno : EIO;
        std::fprintf(stderr, "PAKVERO_LOG: cannot write the record %s: %s\n", log.path.c_str(),
                     std::strerror(cause));
        // Withdrawn before the close, so a signal arriving in between cannot write to a descriptor
        // that is closed or already reused.
        g_log_fd = -1;
        std::fclose(log.file);
        log.file = nullptr;
        log.failed = true;
    }
}

void run_log_keep() {
    run_log().keep = true;
}

bool run_log_keeping() {
    return run_log().keep;
}

const std::vector<std::string>& run_log_kept() {
    return run_log().kept;
}

bool run_log_failed() {
    return run_log().failed;
}

void run_log_stopped(int sig) {
    const int fd = g_log_fd;
    if (fd < 0) return;
    // Put together by hand: nothing that might allocate or lock runs in a handler.
    const char* name = sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGQUIT";
    // SIGTERM is 15, so the status is 143 and the digits come out as 143 / 100 = 1, 14 % 10 = 4
    // and 143 % 10 = 3.
    const int status = 128 + sig;
    const char digits[] = {static_cast<char>('0' + status / 100), static_cast<char>('0' + status / 10 % 10),
                           static_cast<char>('0' + status % 10), 0};
    const char* parts[] = {"{\"event\":\"end\",\"status\":", digits, ",\"stopped\":\"", name, "\"}\n"};
    char line[96];
    size_t n = 0;
    for (const char* part : parts)
        for (; *part && n < sizeof line; ++part) line[n++] = *part;
    // write may take only part of the line, so the loop goes on from done; an error or no progress
    // gives up.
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
    // Resets everything, including failed, keep and the kept lines, so a dry run must call
    // run_log_keep again.
    log = RunLog{};
}

bool run_log_read(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (!in) {
        error = "cannot read the record " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    // c is an int so that a byte FFh stays distinct from EOF.
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += char(c);
        }
    }
    // A last line without a newline still counts, while a final newline adds no empty line.
    if (!line.empty()) lines.push_back(line);
    // EOF also stands for a read error, and the stream must be asked before it is closed. Lines
    // read up to then stay in lines.
    const bool bad = std::ferror(in);
    std::fclose(in);
    if (bad) error = "cannot read the record " + path + ": " + std::strerror(EIO);
    return !bad;
}

std::string dos_host_path(const char* path) {
    // Looking the path up must not leave a DOS error behind for a later message.
    const uint16_t error = dos_last_error();
    DosPath p;
    Drive* drive = nullptr;
    std::string host;
    if (drive_prepare(path, false, false, p, drive) == DosError::None && drive)
        host = drive->record_path(p.path);
    dos_set_last_error(error);
    return host;
}

void run_log_escape(std::string& json, unsigned char c) {
    switch (c) {
    case '"': json += "\\\""; break;
    case '\\': json += "\\\\"; break;
    case '\n': json += "\\n"; break;
    case '\r': json += "\\r"; break;
    case '\t': json += "\\t"; break;
    default:
        if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            json += code;
        } else {
            json += static_cast<char>(c);
        }
    }
}

std::string run_log_dos_text(const char* text) {
    std::string json = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            run_log_escape(json, c);
        } else {
            char utf8[4];
            // The returned length bounds the append, as utf8 needs no terminating zero.
            json.append(utf8, static_cast<size_t>(cp437_to_utf8(c, utf8)));
        }
    }
    return json + "\"";
}
