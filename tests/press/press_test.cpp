/*
 * Runs press() on members built in memory and compares the bytes, results and messages that come
 * out. A test typically encodes sample data, adds the block CRCs, writes the member to the scratch
 * drive and expands it into a second file or a writer. Set-up must come before expansion, and its
 * buffers stay allocated between calls until the release. Messages, writer output and poll counts
 * arrive through plain function pointers, so they gather in file-level variables that the fixture
 * clears before each test.
 */
#include "press/press.h"

#include "codec/lh5_encoder.h"
#include "codec/member_blocks.h"
#include "platform/bios/heap.h"

#include "codec/bit_packer.h"
#include "codec/codec_samples.h"
#include "press/dos_drive_c.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> notices, fatals;
void on_notice(const char* text) {
    notices.emplace_back(text);
}
void on_fatal(const char* text) {
    fatals.emplace_back(text);
} // returns: the member is abandoned

std::vector<uint8_t> written;
// Returning the full count tells press() that the whole piece was taken.
uint16_t into_memory(const uint8_t* data, uint16_t count) {
    written.insert(written.end(), data, data + count);
    return count;
}

int escape_polls = 0;
// Counts the call and answers 0, with which the expansion runs on to its end.
int count_poll() {
    return ++escape_polls, 0;
}

std::vector<uint8_t> stream_of(const std::vector<uint8_t>& data) {
    return lh5_encode(data.data(), data.size());
}

// The stored form of a member whose payload is the stream, its spare byte and zero bytes up to payload.
std::vector<uint8_t> padded_member(const std::vector<uint8_t>& data, size_t payload) {
    std::vector<uint8_t> p = stream_of(data);
    // The stream must be shorter than the payload, or the resize would cut it instead of adding
    // the spare byte.
    EXPECT_LT(p.size(), payload);
    p.resize(payload, 0);
    return add_block_crcs(p.data(), p.size());
}

// The result starts at -1, which is neither the 0 of success nor the 1 of an abandoned member. The
// two counts are what press() reports as left of the stored size and of the expanded length.
struct Expansion {
    int result = -1;
    std::vector<uint8_t> out;
    uint32_t budget_left = 0, length_left = 0;
};

// The tests fill this by position, as in {kPressNormal, 1, 1, 0} for a member that is not
// recoverable, so the order of the fields is part of its use. Fields left out keep the values of
// an ordinary member.
struct Options {
    int bias = kPressNormal;
    int last_part = 1;
    int block_crc = 1;
    int recoverable = 1;
    uint32_t claimed_stored = 0; // 0: the member's size
    bool output_read_only = false;
};

class Press : public DriveC {
  protected:
    void SetUp() override {
        DriveC::SetUp();
        notices.clear();
        fatals.clear();
        written.clear();
        escape_polls = 0;
    }
    // The buffers are released before the base class resets the machine, and the poll is taken out
    // so that it does not stay installed for a later test. A release is accepted even when nothing
    // was set up.
    void TearDown() override {
        press(kPressRelease, 0, 0, 0, nullptr, nullptr, on_notice, on_fatal, nullptr, 0, 0, nullptr, nullptr,
              0, 0, 0);
        press_set_escape_poll(nullptr);
        DriveC::TearDown();
    }
    // With the set-up bit present the call only prepares: both handles are 0 here and it still
    // returns 0, while a plain expansion refuses an input handle of 0.
    int set_up(int bias) {
        return press(kPressSetUp | kPressExpand, bias, 0, 0, nullptr, nullptr, on_notice, on_fatal, nullptr,
                     0, 0, nullptr, nullptr, 0, 0, 0);
    }
    // Each call sets up anew, so one test may expand several members, even after a failure. The
    // bias counts at set-up, and the expansion itself passes 0. OUT.DAT is emptied first, so that
    // nothing of an earlier run can pass for output, and it is read back after both handles are
    // closed.
    Expansion expand(const std::vector<uint8_t>& stored, uint32_t expanded, Options o = {}) {
        EXPECT_EQ(set_up(o.bias), 0);
        put("IN.DAT", stored);
        put("OUT.DAT", {});
        DosHandle in = open_read("C:\\IN.DAT"), out = kNoHandle;
        EXPECT_EQ(dos_open("C:\\OUT.DAT", o.output_read_only ? kOpenRead : kOpenWrite, out), DosError::None);
        Expansion e;
        e.result = press(kPressExpand, 0, in, out, nullptr, nullptr, on_notice, on_fatal, nullptr,
                         o.claimed_stored ? o.claimed_stored : static_cast<uint32_t>(stored.size()), expanded,
                         &e.budget_left, &e.length_left, o.last_part, o.block_crc, o.recoverable);
        dos_close(in);
        dos_close(out);
        e.out = get("OUT.DAT");
        return e;
    }
};

// One short block (57 stored bytes, 55 of payload) and one full block with a short one (4,988 stored
// bytes, 4,984 of payload), through the small and the large input buffer.
TEST_F(Press, ExpandsTheBlockLayoutsWithEitherBuffer) {
    const std::vector<uint8_t> small(samples::text(68, 1996));
    const std::vector<uint8_t> large = samples::concat({samples::text(9000, 5), samples::binary(3000, 6)});
    // The stored sizes are the payload and two CRC bytes for each block: 55 + 2 = 57 and 4,984 + 2
    // * 2 = 4,988.
    const struct {
        const std::vector<uint8_t>& data;
        size_t payload, stored;
    } cases[] = {{small, 55, 57}, {large, 4984, 4988}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> member = padded_member(c.data, c.payload);
        ASSERT_EQ(member.size(), c.stored);
        for (int bias : {kPressLowMemory, 50, kPressNormal}) {
            const Expansion e = expand(member, static_cast<uint32_t>(c.data.size()), {bias});
            EXPECT_EQ(e.result, 0) << c.stored << " bias " << bias;
            EXPECT_TRUE(e.out == c.data) << c.stored << " bias " << bias;
            EXPECT_EQ(e.length_left, 0u);
        }
    }
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(fatals.empty());
}

TEST_F(Press, LargeMemberComesOutTheSameThroughEitherBuffer) {
    // A million bytes in all. The 100,000 random ones hardly shrink, so they alone outgrow even
    // the larger input buffer and force it to be refilled in the middle of the stream.
    const std::vector<uint8_t> data =
        samples::concat({samples::text(400000), samples::random_bytes(100000), samples::binary(500000)});
    const std::vector<uint8_t> stream = stream_of(data);
    const std::vector<uint8_t> member = member_stored_form(stream.data(), stream.size());
    for (int bias : {kPressLowMemory, kPressNormal}) {
        const Expansion e = expand(member, static_cast<uint32_t>(data.size()), {bias});
        EXPECT_EQ(e.result, 0);
        EXPECT_TRUE(e.out == data) << bias;
    }
}

// The reader looks 16 bits ahead: at the end of a member made with a spare byte after its stream (as
// libraries once were) it takes exactly one byte past the payload (read as FFh), so that of the budget
// (the stored size) the CRC bytes less one are left.
TEST_F(Press, TakesOneBytePastThePayload) {
    const std::vector<uint8_t> data = samples::text(10000);
    std::vector<uint8_t> stream = stream_of(data);
    stream.push_back(0);
    const std::vector<uint8_t> member = add_block_crcs(stream.data(), stream.size());
    // Rounded up, since a short last block has its CRC too. With three blocks there are 6 CRC
    // bytes; the one byte taken past the payload is charged to the budget, which leaves 5.
    const size_t blocks = (member.size() + kMemberBlock - 1) / kMemberBlock;
    const Expansion e = expand(member, static_cast<uint32_t>(data.size()));
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.budget_left, 2 * blocks - 1);
}

TEST_F(Press, FlippedStoredByteIsANoticeAndAbandonsTheMember) {
    const std::vector<uint8_t> data = samples::text(30000);
    const std::vector<uint8_t> stream = stream_of(data);
    std::vector<uint8_t> member = member_stored_form(stream.data(), stream.size());
    // One bit changes in the middle, so the blocks before it still pass their CRC and are
    // expanded.
    member[member.size() / 2] ^= 0x04;
    const Expansion e = expand(member, static_cast<uint32_t>(data.size()));
    EXPECT_EQ(e.result, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "The input file is corrupted; decompression cannot continue.");
    EXPECT_TRUE(fatals.empty());
    EXPECT_LT(e.out.size(), data.size()); // what came before the damaged block stays written
    EXPECT_TRUE(std::equal(e.out.begin(), e.out.end(), data.begin()));

    // The same damage with recoverable at 0: the message now goes to the fatal operation instead
    // of the notice, and the result stays 1.
    const Expansion f = expand(member, static_cast<uint32_t>(data.size()), {kPressNormal, 1, 1, 0});
    EXPECT_EQ(f.result, 1);
    ASSERT_EQ(fatals.size(), 1u);
    EXPECT_EQ(fatals[0], "Corrupt input file: raw_in_more");
}

TEST_F(Press, EveryMessageOfTheExpansion) {
    const std::vector<uint8_t> data = samples::text(20000);
    const std::vector<uint8_t> stream = stream_of(data);
    const std::vector<uint8_t> member = member_stored_form(stream.data(), stream.size());
    const std::vector<uint8_t> no_spare = add_block_crcs(stream.data(), stream.size());
    // One byte past the end is granted to the look-ahead. With two bytes missing the reader has to
    // ask a second time, and that is refused.
    const std::vector<uint8_t> cut_short = add_block_crcs(stream.data(), stream.size() - 2);
    BitPacker over_full; // a code-length code of four 1-bit lengths
    // A block count of 1, then four lengths, each in 3 bits; the 2-bit field after the third
    // length is a run of zero lengths, here none. Four codes of 1 bit would fill the code space
    // twice, as there is room for two.
    over_full.put(16, 1).put(5, 4).put(3, 1).put(3, 1).put(3, 1).put(2, 0).put(3, 1);
    const std::vector<uint8_t> bad_table = over_full.finish(8);
    BitPacker too_long; // a code length of 17
    // The 14 bits are thirteen ones and a zero. The first three ones read as 7 and each further
    // one adds 1 until the zero ends the length: 7 + 10 = 17.
    too_long.put(16, 1).put(5, 1).put(14, 0x3FFE);
    const std::vector<uint8_t> long_code = too_long.finish(8);
    const struct {
        const char* name;
        std::vector<uint8_t> stored;
        Options options;
        const char* fatal;
    } cases[] = {
        {"stream two bytes short", cut_short, {}, "raw_in_more: attempted to return EOF twice"},
        {"stored size beyond the file",
         member,
         {kPressNormal, 1, 1, 1, static_cast<uint32_t>(member.size() + 10)},
         "Decompression operation aborted"},
        {"member split over records", member, {kPressNormal, 0}, "Decompression operation aborted"},
        {"over-full code", add_block_crcs(bad_table.data(), bad_table.size()), {}, "Bad table"},
        {"code longer than 16 bits",
         add_block_crcs(long_code.data(), long_code.size()),
         {},
         "internal error make_table"},
        {"bare stream, no block CRCs", bad_table, {kPressNormal, 1, 0}, "Bad table"},
        {"output that cannot be written",
         member,
         {kPressNormal, 1, 1, 1, 0, true},
         "Can't write output data during decompression phase"},
    };
    // Each case must give exactly one fatal message, so the list is emptied before it. Recoverable
    // stays at 1 throughout, yet none of these faults comes as a notice.
    for (const auto& c : cases) {
        fatals.clear();
        const Expansion e = expand(c.stored, static_cast<uint32_t>(data.size()), c.options);
        EXPECT_EQ(e.result, 1) << c.name;
        ASSERT_EQ(fatals.size(), 1u) << c.name;
        EXPECT_EQ(fatals[0], c.fatal) << c.name;
    }
    EXPECT_TRUE(notices.empty());
    // A stream that ends on the last byte of its payload needs no spare byte: the look-ahead past it is
    // no damage.
    fatals.clear();
    const Expansion whole = expand(no_spare, static_cast<uint32_t>(data.size()), {});
    EXPECT_EQ(whole.result, 0);
    EXPECT_TRUE(fatals.empty());
    EXPECT_TRUE(whole.out == data);
}

TEST_F(Press, RequestsAndArguments) {
    // The handles 5 and 6 in the table are not opened by the test: a refused call has to end
    // before it reads or writes through them.
    const auto call = [](unsigned request, int bias, DosHandle in, DosHandle out, PressWriter writer) {
        return press(request, bias, in, out, nullptr, writer, on_notice, on_fatal, nullptr, 10, 10, nullptr,
                     nullptr, 1, 1, 1);
    };
    const struct {
        const char* name;
        // Whether a valid set-up comes before the call. The first two cases need a press() that is
        // not set up or is just being set up.
        bool set_up;
        unsigned request;
        int bias;
        DosHandle in, out;
        const char* fatal;
    } cases[] = {
        {"expansion before set-up", false, kPressExpand, 0, 5, 6,
         "Function press() called w/o proper initialization"},
        {"bias", false, kPressSetUp | kPressExpand, 7, 0, 0, "Out-of-range bias parameter to press()"},
        {"no request bit", true, 0, 0, 5, 6, "Unrecognized parameter passed to press()"},
        {"unknown bit only", true, 16, 0, 5, 6, "Unrecognized parameter passed to press()"},
        {"input handle", true, kPressExpand, 0, 0, 6, "Invalid input handle/function argument"},
        {"output handle", true, kPressExpand, 0, 5, -1, "Invalid output handle/function argument"},
    };
    for (const auto& c : cases) {
        fatals.clear();
        if (c.set_up) {
            ASSERT_EQ(set_up(0), 0);
        }
        EXPECT_EQ(call(c.request, c.bias, c.in, c.out, nullptr), 1) << c.name;
        ASSERT_EQ(fatals.size(), 1u) << c.name;
        EXPECT_EQ(fatals[0], c.fatal) << c.name;
        // Releasing after each case keeps its set-up from reaching the next one. After the last
        // case nothing is set up, so the compression request below is accepted even in that state.
        call(kPressRelease, 0, 0, 0, nullptr);
    }
    fatals.clear();
    EXPECT_EQ(call(kPressCompress, 0, 5, 6, nullptr), 0); // accepted, nothing done
    EXPECT_TRUE(fatals.empty());
}

// A caller that gives no message operation gets the text on standard error and the installer's end; a
// program without one (a tool) gets the member abandoned instead of a wait for a key.
TEST_F(Press, TheDefaultMessageEndsAsTheInstallerSays) {
    // Static, because a lambda that becomes a plain function pointer cannot capture a local
    // variable.
    static int ends = 0;
    // A missing set-up is the simplest way to a fatal message. Both message operations are null,
    // which brings in the default.
    const auto expand_unready = [] {
        return press(kPressExpand, 0, 5, 6, nullptr, nullptr, nullptr, nullptr, nullptr, 10, 10, nullptr,
                     nullptr, 1, 1, 1);
    };
    for (bool with_end : {true, false}) {
        ends = 0;
        // The plus turns the lambda into a function pointer; without it the two arms of the choice
        // have no common type. The null case runs last, so no end operation stays installed for
        // later tests.
        press_set_default_end(with_end ? +[] { ++ends; } : nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(expand_unready(), 1) << with_end;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Function press() called w/o proper initialization\n");
        EXPECT_EQ(ends, with_end ? 1 : 0);
    }
}

TEST_F(Press, WriterTakesTheOutputAndEscIsPolledPerPiece) {
    const std::vector<uint8_t> data = samples::binary(20000);
    const std::vector<uint8_t> stream = stream_of(data);
    put("IN.DAT", member_stored_form(stream.data(), stream.size()));
    ASSERT_EQ(set_up(kPressNormal), 0);
    press_set_escape_poll(count_poll);
    const DosHandle in = open_read("C:\\IN.DAT");
    const uint32_t stored = static_cast<uint32_t>(get("IN.DAT").size());
    // With a writer given, no output handle is needed, and the two counts of what is left may be
    // null.
    EXPECT_EQ(press(kPressExpand, 0, in, kNoHandle, nullptr, into_memory, on_notice, on_fatal, nullptr,
                    stored, static_cast<uint32_t>(data.size()), nullptr, nullptr, 1, 1, 1),
              0);
    dos_close(in);
    EXPECT_TRUE(written == data);
    EXPECT_EQ(escape_polls, 3); // 8,192 + 8,192 + 3,616
}

// A match that the end of a piece cuts after one or two bytes goes on in the next piece, and nothing
// is written past the window.
TEST_F(Press, MatchCutAtTheEndOfAPieceGoesOnInTheNext) {
    // The room left in the first piece of 8,192 bytes is one, two or three bytes. After 8,191
    // literals the match puts one byte there and nine in the next piece.
    for (int before : {8191, 8190, 8189}) {
        std::vector<Lh5Token> tokens;
        std::vector<uint8_t> expected;
        for (int i = 0; i < before; ++i) {
            // The letters repeat only every 23 bytes, so a copy resumed from a wrong distance
            // after the cut would show in the output.
            const uint8_t b = static_cast<uint8_t>('a' + i % 23);
            tokens.push_back({b, 0});
            expected.push_back(b);
        }
        // A length is coded as 256 + length - 3, so ten gives 263, and a distance as one less than
        // itself, so seven gives 6.
        tokens.push_back({256 + 10 - 3, 6}); // ten bytes from seven back
        // The match is longer than its distance: its last three bytes copy the first three it has
        // just produced. Taking the size anew for each byte gives the same overlap here.
        for (int i = 0; i < 10; ++i) expected.push_back(expected[expected.size() - 7]);
        const std::vector<uint8_t> stream = lh5_encode_blocks({tokens});
        const Expansion e =
            expand(member_stored_form(stream.data(), stream.size()), static_cast<uint32_t>(expected.size()));
        EXPECT_EQ(e.result, 0) << before;
        EXPECT_TRUE(e.out == expected) << before;
    }
}

// The input buffer is what the bias changes: 4,096 bytes against 28,672.
TEST_F(Press, BiasSetsTheInputBuffer) {
    const size_t before = heap_free_bytes();
    ASSERT_EQ(set_up(kPressLowMemory), 0);
    // This is all that set-up takes from the heap, not the input buffer alone. What both set-ups
    // have in common cancels in the last subtraction and leaves the 24,576 bytes between the two
    // input buffers.
    const size_t small = before - heap_free_bytes();
    press(kPressRelease, 0, 0, 0, nullptr, nullptr, on_notice, on_fatal, nullptr, 0, 0, nullptr, nullptr, 0,
          0, 0);
    // The release must give everything back, or the second measurement would include the first
    // set-up.
    EXPECT_EQ(heap_free_bytes(), before);
    ASSERT_EQ(set_up(kPressNormal), 0);
    EXPECT_EQ(before - heap_free_bytes() - small, 28672u - 4096u);
}

} // namespace
