// Events of the installation record (PAKVERO_LOG, platform/run_log.h), one JSON object a line:
//   {"event":"file","dos":"C:\\STARS\\README.TXT","host":"/srv/c/STARS/README.TXT","size":163,...}
// The installation, the start-up file editors, the launcher and the run's end call record_event; without
// the setting it does nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

struct RecordField {
    const char* key;
    std::string json; // the value as JSON text
};

// A DOS text (code page 437), a host text (UTF-8; each byte that is no part of UTF-8 as \udcXX, XX
// its value), a number, a truth value.
RecordField dos_field(const char* key, const char* text);
RecordField host_field(const char* key, const std::string& text);
RecordField number_field(const char* key, int64_t value);
RecordField flag_field(const char* key, bool value);
// A DOS path with the host path it stands for: "dos" and "host".
RecordField host_of(const char* dos_path);

bool record_active();
void record_event(const char* event, std::initializer_list<RecordField> fields);

// The start-up file editors: a file changed (AUTOEXEC.BAT, CONFIG.SYS) and the backup made of it first
// (null or "" for none).
void record_startup_change(const char* file, const char* backup);
// The launcher: a program run, as the DOS command that started it, and the exit code it gave back.
void record_program(const char* command, int exit_code);

// The size and CRC-16 (from FFFFh, as the library's) of a file read through DOS; false when it cannot
// be read whole.
bool dos_file_sum(const char* path, uint32_t& size, uint16_t& crc);
// A CRC as the record writes it: "561C".
std::string crc_text(uint16_t crc);

// A packed DOS date and time as "1996-04-01 04:00:00".
std::string dos_stamp_text(uint16_t date, uint16_t time);
