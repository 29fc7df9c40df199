#include "runtime/run_record.h"

#include "codec/crc.h"
#include "platform/dos/dos.h"
#include "platform/dos/exec_why.h"
#include "platform/machine/run_log.h"
#include "platform/machine/run_options.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at text[at], 0 when the byte there starts none (a stray
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t utf8_length(const std::string& text, size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the bounds of the second byte
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

} // namespace

RecordField dos_field(const char* key, const char* text) {
    return {key, run_log_dos_text(text)};
}

RecordField host_field(const char* key, const std::string& text) {
    std::string json = "\"";
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8_length(text, at);
        if (length == 1) {
            run_log_escape(json, static_cast<unsigned char>(text[at]));
        } else if (length > 1) {
            json.append(text, at, length);
        } else {
            // A byte that is no part of UTF-8 (a host name in another encoding) keeps the line JSON
            // and can be told back: a lone surrogate, which no text holds, carries its value.
            char code[8];
            std::snprintf(code, sizeof code, "\\udc%02x", static_cast<unsigned char>(text[at]));
            json += code;
        }
        at += length ? length : 1;
    }
    return {key, json + "\""};
}

RecordField number_field(const char* key, int64_t value) {
    return {key, std::to_string(value)};
}

RecordField flag_field(const char* key, bool value) {
    return {key, value ? "true" : "false"};
}

// The arguments of record_event are evaluated before its own check, so the path lookup is held
// back here while no log is written.
RecordField host_of(const char* dos_path) {
    return host_field("host", record_active() ? dos_host_path(dos_path) : std::string());
}

bool record_active() {
    return run_log_active() || run_log_keeping();
}

void record_event(const char* event, std::initializer_list<RecordField> fields) {
    if (!record_active()) return;
    std::string line = "{\"event\":\"" + std::string(event) + "\"";
    for (const RecordField& f : fields) line += ",\"" + std::string(f.key) + "\":" + f.json;
    run_log_line(line + "}");
}

bool dos_file_sum(const char* path, uint32_t& size, uint16_t& crc) {
    size = 0;
    crc = kCrcStart;
    DosHandle h = kNoHandle;
    if (!path || !*path || dos_open(path, kOpenRead, h) != DosError::None) return false;
    unsigned char buffer[4096];
    bool whole = true;
    for (;;) {
        uint16_t done = 0;
        if (dos_read(h, buffer, sizeof buffer, done) != DosError::None) {
            whole = false;
            break;
        }
        if (done == 0) break;
        crc = crc16_update(crc, buffer, done);
        size += done;
    }
    dos_close(h);
    return whole;
}

std::string crc_text(uint16_t crc) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", crc);
    return text;
}

void record_startup_change(const char* file, const char* backup) {
    if (!record_active()) return;
    // What was written and what was kept, so that an uninstall can tell whether they are still so.
    uint32_t size = 0, backup_size = 0;
    uint16_t crc = 0, backup_crc = 0;
    dos_file_sum(file, size, crc);
    const bool has_backup = backup && *backup && dos_file_sum(backup, backup_size, backup_crc);
    record_event("startup_file", {dos_field("dos", file), host_of(file), dos_field("backup", backup),
                                  host_field("backup_host", backup && *backup ? dos_host_path(backup) : ""),
                                  number_field("size", size), host_field("crc", crc_text(crc)),
                                  number_field("backup_size", has_backup ? backup_size : 0),
                                  host_field("backup_crc", has_backup ? crc_text(backup_crc) : "")});
}

void record_program(const char* command, int exit_code) {
    const std::string why = exec_take_why();
    if (run_options.dry_run && exit_code != 0xFFFF) {
        // Not started: the run goes on as if it had ended well.
        record_event("program", {dos_field("command", command), number_field("exit_code", exit_code),
                                 flag_field("started", false)});
        return;
    }
    if (exit_code != 0xFFFF) {
        record_event("program", {dos_field("command", command), number_field("exit_code", exit_code)});
        return;
    }
    // No exit code: the -1 a script sees, and why.
    record_event("program", {dos_field("command", command), number_field("exit_code", -1),
                             host_field("reason", why.empty() ? "no reason was given" : why)});
}

// The date packs years since 1980, month and day in 7, 4 and 5 bits; the time packs hours, minutes
// and two-second steps in 5, 6 and 5. So 2081h and 2000h give "1996-04-01 04:00:00". Nothing is
// range-checked: two zeros give "1980-00-00 00:00:00".
std::string dos_stamp_text(uint16_t date, uint16_t time) {
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980u + (date >> 9), (date >> 5) & 15u,
                  date & 31u, time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
    return text;
}
