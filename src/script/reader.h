// The script character reader: buffered reads from a DOS handle, line counting, the line-start flag,
// comment removal, push-back, and the byte allowance at which the appended script ends.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>

constexpr uint16_t kReaderBufferSize = 1024;
constexpr uint16_t kPushBackCapacity = 3000;
constexpr uint16_t kPeekBufferSize = 512;
// Until the script size is known: the first load then takes exactly the 19-byte header line.
constexpr int32_t kStartAllowance = 0x07FFFFFF;
constexpr int32_t kResetAllowance = 0x7FFFFFFF;
constexpr uint16_t kHeaderLineLength = 19;

// One reading state. The script has one (script_reader); the start-up file editors keep their own.
struct ReaderState {
    uint8_t* buffer;     // kReaderBufferSize bytes, tag "readch"
    uint16_t position;   // next byte of the buffer
    uint16_t fill;       // bytes in the buffer
    int16_t* pushback;   // kPushBackCapacity entries, tag "readch"
    uint16_t pushed;     // entries in the push-back store
    int32_t allowance;   // file bytes that may still be delivered
    uint32_t line;       // the line being read
    uint16_t line_start; // 1 when the last character delivered was a line break
    char* peek_buffer;   // kPeekBufferSize bytes, tag "peek_next"
    uint32_t token_line; // where the lexer's last token began (the check names that line)
    bool added_taken;    // the last byte taken was the carriage return added after a line feed
};

extern ReaderState script_reader;

// Empties the buffer and the push-back store and sets line 1 and the start allowance: the state of
// the reader when the built-in variables have been created.
void reader_prepare(ReaderState& r = script_reader);

int raw_readch(DosHandle handle, ReaderState& r = script_reader);
int readch(DosHandle handle, int comments, ReaderState& r = script_reader);
int unreadch(int c, ReaderState& r = script_reader);
void unreadstr(const char* text, ReaderState& r = script_reader);
int peekch(DosHandle handle, ReaderState& r = script_reader);
int skip_white(DosHandle handle, ReaderState& r = script_reader);
int peek_next(DosHandle handle, ReaderState& r = script_reader);
void skip_comment(DosHandle handle, ReaderState& r = script_reader);
uint32_t reader_tell(DosHandle handle, ReaderState& r = script_reader);
void reader_reset(ReaderState& r = script_reader);

// Standard-library white space, in the ASCII set only.
constexpr bool is_white(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_letter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_alnum(int c) {
    return is_letter(c) || is_digit(c);
}
constexpr bool is_hex_digit(int c) {
    return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
constexpr int to_upper(int c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}
constexpr int to_lower(int c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
