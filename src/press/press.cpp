// The press engine: set-up, expansion of one member between two DOS handles, release.
#include "press/press.h"

#include "codec/lh5.h"
#include "codec/member_blocks.h"
#include "runtime/alloc.h"
#include "runtime/run_failure.h"

#include <algorithm>
#include <cstdio>

namespace {

// The buffer sizes are whole multiples of the 4,096-byte block, so each full read ends on a block
// boundary and strip_block_crcs finds every block complete with its CRC. Another size would cut a
// block in two between reads.
constexpr uint16_t kSmallBuffer = 4096;
constexpr uint16_t kLargeBuffer = 0x7000; // 28,672: seven whole blocks
constexpr uint32_t kSplitAllowance = 4097;

const char kNotReady[] = "Function press() called w/o proper initialization";
const char kBadBias[] = "Out-of-range bias parameter to press()";
const char kBadInput[] = "Invalid input handle/function argument";
const char kBadOutput[] = "Invalid output handle/function argument";
const char kBadRequest[] = "Unrecognized parameter passed to press()";
const char kRawOpen[] = "internal error: raw_in is already open";
const char kEofTwice[] = "raw_in_more: attempted to return EOF twice";
const char kShortRead[] = "Decompression operation aborted";
const char kCorrupt[] = "The input file is corrupted; decompression cannot continue.";
const char kCorruptFatal[] = "Corrupt input file: raw_in_more";
const char kBadTable[] = "Bad table";
const char kCodeTooLong[] = "internal error make_table";
const char kShortWrite[] = "Can't write output data during decompression phase";

void default_message(const char* text);

// The byte source of the bit reader: reads the member's stored bytes a buffer at a time (always whole
// blocks), checks and strips the block CRCs, and after the last payload byte answers once with FFh.
struct RawReader {
    bool open = false;
    DosHandle handle = kNoHandle;
    uint32_t member_left = 0; // stored bytes still to read
    uint32_t deliverable = 0; // of the budget: beyond the member's bytes only for a split member
    uint8_t* buffer = nullptr;
    uint16_t buffer_size = 0;
    bool end_given = false;
    bool check = true;
    bool recoverable = true;
    bool abandoned = false; // a notice ended the member
    bool failed = false;    // a fatal operation returned
};

// Everything that lasts between calls of press(): set_up fills it, expand works in it for one
// member after another, and release frees the blocks. As there is one instance, two expansions
// cannot overlap.
struct PressState {
    void (*end)() = nullptr; // what the default message ends with
    bool ready = false;
    uint8_t* window = nullptr;
    uint8_t* input = nullptr;
    uint8_t* compress_side = nullptr;
    uint16_t input_size = 0;
    Lh5Tables tables{};
    // Lets a repeated set-up keep the decoding tables while it replaces the window and input
    // buffers.
    bool have_tables = false;
    PressMessage notice = default_message;
    PressMessage fatal = default_message;
    int (*poll_escape)() = nullptr;
    unsigned spinner = 0; // kept across members
    RawReader raw;
    Lh5Decoder decoder;
};

PressState press_state;

// Hands the bit reader one buffer of payload per call. The data lies in r.buffer and is
// overwritten by the next pull, so it must be used up first. With a 4,096-byte buffer, 10,000
// stored bytes are read as 4,096, 4,096 and 1,808.
bool raw_pull(void* context, const uint8_t** data, size_t* size) {
    RawReader& r = *static_cast<RawReader*>(context);
    static const uint8_t end_of_input = 0xFF;
    for (;;) {
        if (r.member_left == 0) {
            if (r.deliverable == 0) {
                if (!r.end_given) {
                    r.end_given = true;
                    *data = &end_of_input;
                    *size = 1;
                    return true;
                }
                // The look-ahead may ask past the end; only a code that needs those bits is damage.
                return false;
            }
            // The next part of a split member would be needed; this program joins none.
            press_state.fatal(kShortRead);
            // Set in case the fatal operation returns: expand tests this flag to stop without
            // giving a second message.
            r.failed = true;
            return false;
        }
        const uint16_t want = static_cast<uint16_t>(std::min<uint32_t>(r.buffer_size, r.member_left));
        uint16_t got = 0;
        const DosError e = dos_read(r.handle, r.buffer, want, got);
        // want never exceeds the bytes the member still has, so a short count means the input
        // ended early.
        if (e != DosError::None || got < want) {
            press_state.fatal(kShortRead);
            r.failed = true;
            return false;
        }
        r.member_left -= want;
        // The inner minimum keeps the unsigned count from wrapping below zero.
        r.deliverable -= std::min<uint32_t>(r.deliverable, want);
        size_t payload = want;
        if (r.check) {
            size_t bad = 0;
            if (!strip_block_crcs(r.buffer, want, true, payload, bad)) {
                // The two outcomes differ in the message and the flag; either way the bit reader
                // gets no data from the bad buffer.
                if (r.recoverable) {
                    press_state.notice(kCorrupt);
                    r.abandoned = true;
                } else {
                    press_state.fatal(kCorruptFatal);
                    r.failed = true;
                }
                return false;
            }
        }
        if (payload == 0) continue; // blocks holding only their CRC
        *data = r.buffer;
        *size = payload;
        return true;
    }
}

void raw_open(RawReader& r, DosHandle handle, uint8_t* buffer, uint16_t size, uint32_t stored,
              uint32_t budget, bool check, bool recoverable) {
    if (r.open) press_state.notice(kRawOpen);
    // Clears the flags left by the previous member, above all end_given, failed and abandoned,
    // which would otherwise end this one at once or deny it its closing FFh.
    r = RawReader{};
    r.open = true;
    r.handle = handle;
    r.buffer = buffer;
    r.buffer_size = size;
    r.member_left = stored;
    r.deliverable = budget;
    r.check = check;
    r.recoverable = recoverable;
}

// Closes the raw reader on every way out of an expansion.
struct RawCloser {
    RawReader& r;
    ~RawCloser() { r.open = false; }
};

int set_up(unsigned request, int bias) {
    PressState& s = press_state;
    // Checked before anything is freed, so a bad bias leaves an earlier set-up usable.
    if (bias != 0 && bias != 50 && bias != 100) {
        s.fatal(kBadBias);
        return 1;
    }
    // A second set-up replaces the buffers instead of leaving the first ones behind.
    if (s.window) EMemFree(&s.window);
    if (s.input) EMemFree(&s.input);
    if (s.compress_side) EMemFree(&s.compress_side);
    s.input_size = bias == 0 ? kSmallBuffer : kLargeBuffer;
    EMemCalloc(&s.window, 1, kLh5WindowSize, "press 3");
    // The set-up bit alone gives no input buffer. On a fresh engine, request 6 (set-up and expand)
    // makes the window and the input buffer, while request 4 makes only the window and expand then
    // refuses to run.
    if (request & kPressExpand) EMemCalloc(&s.input, 1, s.input_size, "press 1");
    if (request & kPressCompress) EMemCalloc(&s.compress_side, 1, s.input_size, "press 2");
    if (!s.have_tables) {
        Lh5Tables& t = s.tables;
        EMemCalloc(&t.left, 1019, 2, "huf 2");
        EMemCalloc(&t.right, 1019, 2, "huf 3");
        EMemCalloc(&t.c_len, 1, kLh5NC, "huf 4");
        EMemCalloc(&t.pt_len, 1, kLh5NT, "huf 5");
        EMemCalloc(&t.c_table, 1 << kLh5CTableBits, 2, "huf 7");
        EMemCalloc(&t.pt_table, 1 << kLh5PTableBits, 2, "huf 10");
        s.have_tables = true;
    }
    // Needed on every set-up, because the window is new even when the tables were kept.
    s.tables.window = s.window;
    s.ready = true;
    return 0;
}

int release() {
    PressState& s = press_state;
    if (s.input) {
        EMemFree(&s.window);
        EMemFree(&s.input);
        if (s.compress_side) EMemFree(&s.compress_side);
        Lh5Tables& t = s.tables;
        EMemFree(&t.left);
        EMemFree(&t.right);
        EMemFree(&t.c_len);
        EMemFree(&t.pt_len);
        __EMemCheck(t.c_table);
        EMemFree(&t.c_table);
        __EMemCheck(t.pt_table);
        EMemFree(&t.pt_table);
        // Drops the freed pointers, the window's included; with have_tables cleared, the next
        // set-up allocates the tables again.
        t = Lh5Tables{};
        s.have_tables = false;
        s.ready = false;
    }
    // Done even when there was nothing to free, so the caller's message operations are not held
    // after release. The Esc poll and the default end stay set.
    s.notice = default_message;
    s.fatal = default_message;
    return 0;
}

int expand(DosHandle input, DosHandle output, PressPartSupplier supplier, PressWriter writer, uint32_t stored,
           uint32_t expanded, uint32_t* budget_left, uint32_t* length_left, int last_part, int block_crc,
           int recoverable_crc) {
    PressState& s = press_state;
    if (!s.ready || !s.input) {
        s.fatal(kNotReady);
        return 1;
    }
    // Zero and negative handles both count as no handle, so the input must then come from the
    // supplier.
    if (input <= 0 && !supplier) {
        s.fatal(kBadInput);
        return 1;
    }
    if (output <= 0 && !writer) {
        s.fatal(kBadOutput);
        return 1;
    }
    // The supplier overwrites the handle, both sizes and the last-part flag, so this must come
    // before the budget is worked out.
    if (input <= 0 && supplier(&input, &stored, &expanded, &last_part) != 0) {
        s.fatal(kBadInput);
        return 1;
    }

    // For a last part the budget runs out with the stored bytes, and raw_pull then gives its
    // closing FFh. For an earlier part some budget remains: 10,000 stored bytes give 14,097, so
    // 4,097 are left when the data ends and raw_pull reports a short read instead.
    const uint32_t budget = last_part ? stored : stored + kSplitAllowance;
    RawReader& raw = s.raw;
    raw_open(raw, input, s.input, s.input_size, stored, budget, block_crc != 0, recoverable_crc != 0);
    RawCloser closer{raw};
    Lh5Decoder& d = s.decoder;
    lh5_start(d, s.tables, ByteSource{raw_pull, &raw}, budget);

    uint32_t left = expanded;
    // Reports the leftovers on each return from here on. The earlier returns leave budget_left and
    // length_left untouched.
    auto finish = [&](int result) {
        if (budget_left) *budget_left = d.in.budget;
        if (length_left) *length_left = left;
        return result;
    };
    while (left > 0 && !d.in.failed) {
        // Each piece is at most one window, so the output can be written straight from the
        // window's start. 20,000 bytes come out as 8,192, 8,192 and 3,616.
        const uint32_t n = std::min<uint32_t>(left, kLh5WindowSize);
        const Lh5Status status = lh5_decode(d, n);
        if (status == Lh5Status::BadTable) s.fatal(kBadTable);
        if (status == Lh5Status::CodeTooLong) s.fatal(kCodeTooLong);
        // A source that failed has said why; running out of stream is said here.
        if (raw.failed || raw.abandoned) return finish(1);
        // Neither raw flag is set here, so raw_pull refused only because its closing FFh had
        // already been given.
        if (status == Lh5Status::SourceFailed) s.fatal(kEofTwice);
        if (status != Lh5Status::Ok) return finish(1);
        // The result is not used, so a poll that wants to stop the run has to do so itself.
        if (s.poll_escape) s.poll_escape();
        uint16_t written = 0;
        if (output > 0)
            dos_write(output, s.window, static_cast<uint16_t>(n), written);
        else
            written = writer(s.window, static_cast<uint16_t>(n));
        // Also catches a failed dos_write, whose status is not looked at: written starts at 0 and
        // stays below n unless the whole piece went out.
        if (written < n) {
            s.fatal(kShortWrite);
            return finish(1);
        }
        // Left out when the member itself goes to standard output. The spinner goes to handle 2,
        // and its backspace puts the cursor back so that the next character replaces this one.
        if (output != 1) {
            static const char cycle[] = "-\\|/";
            const char turn[2] = {cycle[s.spinner++ & 3], '\b'};
            uint16_t done = 0;
            dos_write(2, turn, 2, done);
        }
        // Reduced only after the piece is written, so length_left counts a piece that failed as
        // not produced.
        left -= n;
    }
    // The loop also ends when the bit reader fails, so reaching this point is not success in
    // itself. An expanded size of 0 skips the loop and succeeds if starting the decoder did not
    // fail.
    return finish(d.in.failed || raw.failed || raw.abandoned ? 1 : 0);
}

} // namespace

int press(unsigned request, int bias, DosHandle input, DosHandle output, PressPartSupplier supplier,
          PressWriter writer, PressMessage notice, PressMessage fatal, void* reserved, uint32_t stored_size,
          uint32_t expanded_size, uint32_t* budget_left, uint32_t* length_left, int last_part, int block_crc,
          int recoverable_crc) {
    (void)reserved;
    // Set before the request is looked at, so that errors of every branch reach this caller. Null
    // selects the default and does not keep the operation of the previous call.
    press_state.notice = notice ? notice : default_message;
    press_state.fatal = fatal ? fatal : default_message;
    // The order decides when several bits are set: request 6 sets up and does not expand, so
    // expansion needs a second call with request 2.
    if (request & kPressSetUp) return set_up(request, bias);
    if (request & kPressRelease) return release();
    if (request & kPressExpand)
        return expand(input, output, supplier, writer, stored_size, expanded_size, budget_left, length_left,
                      last_part, block_crc, recoverable_crc);
    if (request & kPressCompress) return 0;
    press_state.fatal(kBadRequest);
    return 1;
}

namespace {

// A message with no operation of the caller's: the text on standard error, then the installer's end.
void default_message(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    // Flushed before the end operation, which may not return.
    std::fflush(stderr);
    note_failure(text, 0, true);
    // Without an end this returns to the engine, which is why the code after each fatal call still
    // has to leave with a failure.
    if (press_state.end) press_state.end();
}

} // namespace

void press_set_default_end(void (*end)()) {
    // Kept across calls and release; only press_forget clears it.
    press_state.end = end;
}

void press_set_escape_poll(int (*poll)()) {
    press_state.poll_escape = poll;
}

void press_forget() {
    // Frees nothing. The default end and the Esc poll are lost as well and must be set again
    // before the next run.
    press_state = PressState{};
}
