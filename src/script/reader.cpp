/*
 * Delivers a script one character at a time from a buffered DOS file and keeps the line number
 * that reports show. Reads end in raw_take, which serves the push-back stack first, then the
 * buffer, then the file; readch_counting adds comment removal, line counting and the form of line
 * ends. Look-ahead works by pushing characters back, with flags on each entry so that a line feed
 * is not counted twice and an added carriage return does not shift the file position.
 * reader_prepare and reader_reset start a state by clearing its positions and setting its byte
 * allowance.
 */
#include "script/reader.h"

#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "runtime/critical_error.h"
#include "script/variables.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/window.h"

ReaderState script_reader;

namespace {

// A push-back entry marked fresh is a file byte that no caller has seen yet (a look-ahead the reader
// itself undid): a line feed among them is counted when it is delivered again, not twice.
constexpr int16_t kFresh = 0x100;
// The carriage return that the reader adds after a line feed is no byte of the file: a position told
// while it waits must not count it.
constexpr int16_t kAdded = 0x200;

// The buffers are made at first use and kept: reader_prepare and reader_reset only rewind the
// positions in them.
void ensure_buffers(ReaderState& r) {
    if (!r.buffer) EMemCalloc(&r.buffer, 1, kReaderBufferSize, "readch");
    if (!r.pushback) EMemCalloc(&r.pushback, kPushBackCapacity, sizeof(int16_t), "readch");
}

void push_entry(ReaderState& r, int c, bool fresh, const char* overflow_message, bool added = false) {
    ensure_buffers(r);
    if (r.pushed >= kPushBackCapacity) script_error("%s", overflow_message);
    // The low byte is the character and the flags lie above it, so a fresh line feed is 0x10A and
    // an added carriage return 0x20D. End of input is stored as -1 and can be pushed back like a
    // character.
    r.pushback[r.pushed++] =
        c < 0 ? int16_t(-1) : int16_t((c & 0xFF) | (fresh ? kFresh : 0) | (added ? kAdded : 0));
    // A stack that has just become full is already reported, so one entry less than the capacity
    // is usable. The test before the write protects the array itself.
    if (r.pushed >= kPushBackCapacity) script_error("%s", overflow_message);
}

constexpr const char* kUnreadchOverflow = "Internal error: Unread too many characters in unreadch()";
constexpr const char* kUnreadstrOverflow = "Internal error: unread too many characters in unreadstr()";

// When the question returns, the loop in raw_take tries the same read again.
void report_read_error() {
    if (const char* text = last_error_text(nullptr)) wputs(retry_box, "%s", text);
    wputs(retry_box, "Unable to access disk drive.");
    wputs(retry_box, "%s", "");
    wputs(retry_box, "If you have removed or replaced the disk in this drive");
    wputs(retry_box, "when this operation was started, then please replace it.");
    wputs(retry_box, "Also, please make sure the disk drive door is shut.");
    wputs(retry_box, "%s", "");
    ask_retry_abort(retry_box);
}

// The next byte and whether it is new from the file.
int raw_take(ReaderState& r, DosHandle handle, bool& fresh) {
    ensure_buffers(r);
    int c;
    fresh = false;
    // Describes the byte taken last, so it is cleared at the start of each call. unreadch depends
    // on it to mark an added carriage return again.
    r.added_taken = false;
    if (r.pushed > 0) {
        int16_t entry = r.pushback[--r.pushed];
        if (entry < 0) return -1;
        c = entry & 0xFF;
        fresh = (entry & kFresh) != 0;
        r.added_taken = (entry & kAdded) != 0;
    } else if (r.position < r.fill) {
        c = r.buffer[r.position++];
        // The allowance falls as bytes are handed out, not as they are read from disk. Pushed-back
        // characters were charged the first time and cost nothing here.
        --r.allowance;
        fresh = true;
    } else {
        // A used-up allowance ends the input even if the file goes on. Otherwise the request is
        // cut to what is left: with 100 bytes allowed, no more than 100 are asked for.
        if (r.allowance <= 0) return -1;
        uint16_t request = r.allowance >= kReaderBufferSize ? kReaderBufferSize : uint16_t(r.allowance);
        // An allowance still at its starting value means that no byte has been consumed since
        // reader_prepare, so this first read is kept to the header line's length.
        if (r.allowance == kStartAllowance) request = kHeaderLineLength;
        uint16_t done = 0;
        while (dos_read(handle, r.buffer, request, done) != DosError::None) report_read_error();
        r.position = 0;
        r.fill = done;
        if (done == 0) return -1;
        c = r.buffer[r.position++];
        --r.allowance;
        fresh = true;
    }
    // Ctrl-Z ends the text only as the last byte read so far.
    if (c == 26 && r.position >= r.fill) return -1;
    return c;
}

int readch_counting(ReaderState& r, DosHandle handle, int comments, bool& counted) {
    // Tells the caller whether the character returned raised the line number, which peek_next
    // needs in order to take the count back.
    counted = false;
    bool fresh;
    int c = raw_take(r, handle, fresh);
    if (c == -1) return -1;
    if (c == '\r' || c == '\n') {
        // A line end sets the flag, letters and digits leave it, and anything else, a blank
        // included, clears it. It therefore still holds after a word that began in the first
        // column.
        r.line_start = 1;
        if (c == '\n' && fresh) {
            ++r.line;
            counted = true;
        }
    } else if (!is_alnum(c)) {
        r.line_start = 0;
    }
    int result = c;
    if (c == '/' && comments) {
        bool next_fresh;
        int d = raw_take(r, handle, next_fresh);
        if (d == '*') {
            skip_comment(handle, r);
            result = ' ';
        } else if (d == '/') {
            while (d != '\n' && d != -1) d = raw_take(r, handle, next_fresh);
            r.line_start = 1;
            ++r.line;
            counted = d == '\n';
            // The text of the comment is dropped but its line feed is delivered, so the line still
            // ends for the caller. At the end of the file the result is -1.
            result = d;
        } else {
            // A lone "/" is returned and the character behind it goes back with its freshness, so
            // that a line feed there is counted when it is read.
            push_entry(r, d, next_fresh, kUnreadchOverflow);
        }
    }
    // Line ends are delivered as a line feed followed by a carriage return.
    if (result == '\n') push_entry(r, '\r', false, kUnreadchOverflow, true);
    return result;
}

// The syntax reports name the script's file and the line being read.
void script_place(const char** file, unsigned long* line, bool token_line) {
    const Variable* name = find_var("@SCRIPTFILE");
    *file = name && name->text ? name->text : "";
    // The line being read, which a keyword's look-ahead may already have moved past; a check names
    // the line where the offending token began.
    const bool as_check = token_line || check_state.active;
    *line = static_cast<unsigned long>(as_check && script_reader.token_line ? script_reader.token_line
                                                                            : script_reader.line);
}

} // namespace

void reader_prepare(ReaderState& r) {
    // Only the script's own reader supplies the place for reports; preparing another state leaves
    // that setting alone.
    if (&r == &script_reader) set_script_place(script_place);
    r.pushed = 0;
    r.position = 0;
    r.fill = 0;
    r.line = 1;
    // 0 means that no token has begun, and script_place then uses the current line.
    r.token_line = 0;
    r.allowance = kStartAllowance;
    r.line_start = 1;
}

// Comments, line counting and the added carriage return are all bypassed, so a line feed taken
// through this function does not raise the line number.
int raw_readch(DosHandle handle, ReaderState& r) {
    bool fresh;
    return raw_take(r, handle, fresh);
}

int readch(DosHandle handle, int comments, ReaderState& r) {
    bool counted;
    return readch_counting(r, handle, comments, counted);
}

int unreadch(int c, ReaderState& r) {
    // The entry is not fresh because the caller has seen the character and its line feed was
    // counted. Call this directly after the read, while added_taken still describes that
    // character.
    push_entry(r, c, false, kUnreadchOverflow, c == '\r' && r.added_taken);
    return c;
}

void unreadstr(const char* text, ReaderState& r) {
    int n = 0;
    while (text[n]) ++n;
    while (n > 0) push_entry(r, static_cast<unsigned char>(text[--n]), false, kUnreadstrOverflow);
}

int peekch(DosHandle handle, ReaderState& r) {
    return unreadch(readch(handle, 1, r), r);
}

void skip_comment(DosHandle handle, ReaderState& r) {
    // Kept for the message, since at the end of the file the current line says nothing about where
    // the comment began.
    uint32_t began = r.line;
    int previous = 0;
    for (;;) {
        bool fresh;
        int c = raw_take(r, handle, fresh);
        if (c == -1) {
            if (check_state.active) {
                check_note(began, "a comment begins here and is never closed by */");
                // A check leaves by this exception after its note, while an installation run shows
                // the message and ends.
                throw CheckProblem{};
            }
            wputs(error_box, "A comment beginning on line %lu", static_cast<unsigned long>(began));
            wputs(error_box, "swallowed the entire script file.");
            wait_for_esc(error_box);
            terminate_run(1);
        }
        if (c == '\n' && fresh) ++r.line;
        if (previous == '*' && c == '/') return;
        previous = c;
    }
}

int skip_white(DosHandle handle, ReaderState& r) {
    int c;
    for (;;) {
        c = readch(handle, 1, r);
        if (c == -1) break;
        if (is_white(c)) continue;
        if (c == '/' && peekch(handle, r) == '*') {
            raw_readch(handle, r);
            skip_comment(handle, r);
            continue;
        }
        break;
    }
    // The character found is both returned and left to be read, end of input included.
    unreadch(c, r);
    return c;
}

int peek_next(DosHandle handle, ReaderState& r) {
    if (!r.peek_buffer) EMemCalloc(&r.peek_buffer, 1, kPeekBufferSize, "peek_next");
    // These run parallel to peek_buffer and remember for each character what the push-back flags
    // must restore.
    bool counted[kPeekBufferSize] = {}, added[kPeekBufferSize] = {};
    int n = 0, lines = 0, c = -1;
    // Room is kept for the NUL. If white space fills the buffer, the last blank read is returned.
    while (n < kPeekBufferSize - 1) {
        bool lf;
        c = readch_counting(r, handle, 1, lf);
        if (c == -1) break;
        if (c == '/' && peekch(handle, r) == '*') {
            raw_readch(handle, r);
            skip_comment(handle, r);
            continue;
        }
        r.peek_buffer[n] = char(c);
        added[n] = r.added_taken;
        counted[n++] = lf;
        lines += lf;
        if (!is_white(c)) break;
    }
    r.peek_buffer[n] = 0;
    // Undo the look-ahead: the line feeds it counted are counted again when they are read.
    while (n > 0) {
        --n;
        push_entry(r, static_cast<unsigned char>(r.peek_buffer[n]), counted[n], kUnreadstrOverflow, added[n]);
    }
    r.line -= lines;
    return c;
}

uint32_t reader_tell(DosHandle handle, ReaderState& r) {
    uint32_t position = 0;
    dos_seek(handle, 0, kSeekCur, position);
    uint32_t file_bytes = 0;
    for (uint16_t i = 0; i < r.pushed; ++i)
        file_bytes += r.pushback[i] >= 0 && (r.pushback[i] & kAdded) ? 0 : 1;
    // The file stands at the end of the buffered bytes, so those not yet delivered are subtracted.
    // At file position 1000 with 200 bytes unread and three entries pushed back, one of them an
    // added carriage return, the result is 1000 - 200 - 2 = 798.
    return position - (r.fill - r.position) - file_bytes;
}

void reader_reset(ReaderState& r) {
    if (&r == &script_reader) set_script_place(script_place);
    // Buffered and pushed-back characters are dropped, so the next read starts at the handle's
    // current file position. Unlike reader_prepare, this starts the line count at 0, sets another
    // allowance and leaves line_start unchanged.
    r.pushed = 0;
    r.position = 0;
    r.fill = 0;
    r.line = 0;
    r.token_line = 0;
    r.allowance = kResetAllowance;
}
