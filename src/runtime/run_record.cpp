#include "runtime/run_record.h"

#include "platform/front/cp437.h"
#include "platform/machine/run_log.h"

#include <cstdio>

namespace {

void escape_into(std::string& out, unsigned char c) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
        if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += char(c);
        }
    }
}

} // namespace

RecordField dos_field(const char* key, const char* text) {
    std::string json = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            escape_into(json, c);
        } else {
            char utf8[4];
            json.append(utf8, size_t(cp437_to_utf8(c, utf8)));
        }
    }
    return {key, json + "\""};
}

RecordField host_field(const char* key, const std::string& text) {
    std::string json = "\"";
    for (char c : text) escape_into(json, static_cast<unsigned char>(c));
    return {key, json + "\""};
}

RecordField number_field(const char* key, int64_t value) {
    return {key, std::to_string(value)};
}

RecordField flag_field(const char* key, bool value) {
    return {key, value ? "true" : "false"};
}

RecordField host_of(const char* dos_path) {
    return host_field("host", record_active() ? dos_host_path(dos_path) : std::string());
}

bool record_active() {
    return run_log_active();
}

void record_event(const char* event, std::initializer_list<RecordField> fields) {
    if (!run_log_active()) return;
    std::string line = "{\"event\":\"" + std::string(event) + "\"";
    for (const RecordField& f : fields) line += ",\"" + std::string(f.key) + "\":" + f.json;
    run_log_line(line + "}");
}

void record_startup_change(const char* file, const char* backup) {
    if (!record_active()) return;
    record_event("startup_file", {dos_field("dos", file), host_of(file), dos_field("backup", backup),
                                  host_field("backup_host", backup && *backup ? dos_host_path(backup) : "")});
}

void record_program(const char* command, int exit_code) {
    record_event("program", {dos_field("command", command), number_field("exit_code", exit_code)});
}

std::string dos_stamp_text(uint16_t date, uint16_t time) {
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980u + (date >> 9), (date >> 5) & 15u,
                  date & 31u, time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
    return text;
}
