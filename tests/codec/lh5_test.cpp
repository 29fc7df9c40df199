#include "codec/lh5.h"
#include "codec/lh5_encoder.h"

#include "codec/bit_packer.h"
#include "codec/codec_samples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The installer's view of a member's stream: the stream and its spare byte, then one byte FFh, then
// nothing.
Lh5Status expand(const std::vector<uint8_t>& z, size_t size, std::vector<uint8_t>& out) {
    std::vector<uint8_t> payload = z;
    payload.push_back(0);
    return lh5_expand(payload.data(), payload.size(), static_cast<uint32_t>(payload.size() + 2),
                      static_cast<uint32_t>(size), out);
}

// A plain stream: zero bits after its end, so that only the codes decide.
Lh5Status expand_plain(const std::vector<uint8_t>& z, size_t size, std::vector<uint8_t>& out) {
    return lh5_expand(z.data(), z.size(), static_cast<uint32_t>(z.size()), static_cast<uint32_t>(size), out);
}

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

struct RoundTrip {
    const char* name;
    std::vector<uint8_t> data;
};

std::vector<RoundTrip> round_trips() {
    using namespace samples;
    return {
        {"empty", {}},
        {"one byte", {0x41}},
        {"two bytes", {0x00, 0xFF}},
        {"run", std::vector<uint8_t>(100000, 'A')},
        {"two-byte pattern",
         [] {
             std::vector<uint8_t> v;
             for (int i = 0; i < 50000; ++i) v.insert(v.end(), {'a', 'b'});
             return v;
         }()},
        {"all byte values",
         [] {
             std::vector<uint8_t> v;
             for (int r = 0; r < 40; ++r)
                 for (int i = 0; i < 256; ++i) v.push_back(static_cast<uint8_t>(i * 7 + r));
             return v;
         }()},
        {"text", text(200000)},
        {"binary", binary(300000)},
        {"incompressible", random_bytes(100000)},
        {"window edge", concat({random_bytes(8191), random_bytes(8191), random_bytes(30, 5)})},
        {"10 MB mixed", concat({text(3000000), binary(3000000), random_bytes(1000000),
                                std::vector<uint8_t>(500000, 0), text(2500000, 99)})},
    };
}

TEST(Lh5, RoundTripsOurStreams) {
    for (const RoundTrip& c : round_trips()) {
        const std::vector<uint8_t> z = lh5_encode(c.data.data(), c.data.size());
        std::vector<uint8_t> out;
        ASSERT_EQ(expand(z, c.data.size(), out), Lh5Status::Ok) << c.name;
        EXPECT_TRUE(out == c.data) << c.name;
    }
}

TEST(Lh5, RoundTripsWithOtherBlockSizesAndSearchDepths) {
    const std::vector<uint8_t> data = samples::concat({samples::text(60000), samples::binary(60000)});
    const Lh5EncodeOptions options[] = {{1, 1}, {8, 7}, {4096, 100}, {64, 65535}};
    for (const Lh5EncodeOptions& o : options) {
        const std::vector<uint8_t> z = lh5_encode(data.data(), data.size(), o);
        std::vector<uint8_t> out;
        ASSERT_EQ(expand(z, data.size(), out), Lh5Status::Ok) << o.block_symbols;
        EXPECT_TRUE(out == data) << o.block_symbols;
    }
}

TEST(Lh5, CompressesWhatRepeats) {
    const std::vector<uint8_t> text = samples::text(200000);
    EXPECT_LT(lh5_encode(text.data(), text.size()).size(), text.size() / 3);
    const std::vector<uint8_t> run(100000, 7);
    EXPECT_LT(lh5_encode(run.data(), run.size()).size(), 200u);
}

// Every symbol of a block whose literal/length code is sent with a count of 0 is the one symbol given,
// and costs no bits: the next block's header follows at once.
TEST(Lh5, SingleSymbolBlockCostsNoBitsPerSymbol) {
    BitPacker p;
    p.put(16, 6).put(5, 0).put(5, 0).put(9, 0).put(9, 'Z').put(4, 0).put(4, 0);
    p.put(16, 2).put(5, 0).put(5, 0).put(9, 0).put(9, 'Q').put(4, 0).put(4, 0);
    std::vector<uint8_t> out;
    ASSERT_EQ(expand_plain(p.finish(), 8, out), Lh5Status::Ok);
    EXPECT_EQ(out, bytes("ZZZZZZQQ"));
}

// The 16-bit block size 0 counts down from 65,536.
TEST(Lh5, BlockSizeZeroHolds65536Symbols) {
    BitPacker p;
    p.put(16, 0).put(5, 0).put(5, 0).put(9, 0).put(9, 'x').put(4, 0).put(4, 0);
    p.put(16, 1).put(5, 0).put(5, 0).put(9, 0).put(9, 'y').put(4, 0).put(4, 0);
    std::vector<uint8_t> out;
    ASSERT_EQ(expand_plain(p.finish(), 65537, out), Lh5Status::Ok);
    EXPECT_EQ(std::count(out.begin(), out.end(), 'x'), 65536);
    EXPECT_EQ(out.back(), 'y');
}

// A match reaching back before the first byte reads the window's fill, spaces, as LHA decoders do.
TEST(Lh5, MatchBeforeTheStartReadsSpaces) {
    const std::vector<uint8_t> z = lh5_encode_blocks({{{'A', 0}, {256 + 5 - 3, 2}, {'B', 0}}});
    std::vector<uint8_t> out;
    ASSERT_EQ(expand(z, 7, out), Lh5Status::Ok);
    EXPECT_EQ(out, bytes("A  A  B"));
}

// A match longer than what is left is cut at the declared length.
TEST(Lh5, OutputStopsAtTheDeclaredLength) {
    const std::vector<uint8_t> z = lh5_encode_blocks({{{'A', 0}, {256 + 200 - 3, 0}}});
    std::vector<uint8_t> out;
    ASSERT_EQ(expand(z, 50, out), Lh5Status::Ok);
    EXPECT_EQ(out, std::vector<uint8_t>(50, 'A'));
}

// Hostile block headers end with the right status, never with a write out of bounds.
TEST(Lh5, RefusesDamagedCodes) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint32_t>> bits;
        Lh5Status expected;
    };
    const std::vector<Case> cases = {
        // Code-length code: four lengths of 1 (Kraft sum 2, 0 in 16 bits).
        {"over-full, sum wraps",
         {{16, 1}, {5, 4}, {3, 1}, {3, 1}, {3, 1}, {2, 0}, {3, 1}},
         Lh5Status::BadTable},
        {"over-full", {{16, 1}, {5, 3}, {3, 1}, {3, 1}, {3, 1}, {2, 0}}, Lh5Status::BadTable},
        {"incomplete", {{16, 1}, {5, 1}, {3, 1}}, Lh5Status::BadTable},
        {"no code at all", {{16, 1}, {5, 2}, {3, 0}, {3, 0}}, Lh5Status::BadTable},
        {"length 17", {{16, 1}, {5, 1}, {14, 0x3FFE}}, Lh5Status::CodeTooLong},
        {"length 20", {{16, 1}, {5, 1}, {16, 0xFFFF}, {1, 0}}, Lh5Status::CodeTooLong},
        {"too many code-length lengths", {{16, 1}, {5, 20}}, Lh5Status::BadTable},
        {"single code-length symbol out of range", {{16, 1}, {5, 0}, {5, 19}}, Lh5Status::BadTable},
        {"too many literal lengths", {{16, 1}, {5, 0}, {5, 5}, {9, 511}}, Lh5Status::BadTable},
        {"single literal symbol out of range",
         {{16, 1}, {5, 0}, {5, 0}, {9, 0}, {9, 510}},
         Lh5Status::BadTable},
        // Code-length code 0, 1, 2, 3 at 2 bits each; then a run of 531 zero lengths.
        {"zero run past the alphabet",
         {{16, 1}, {5, 4}, {3, 2}, {3, 2}, {3, 2}, {2, 0}, {3, 2}, {9, 510}, {2, 2}, {9, 511}},
         Lh5Status::BadTable},
        {"too many distance lengths",
         {{16, 1}, {5, 0}, {5, 0}, {9, 0}, {9, 'a'}, {4, 15}},
         Lh5Status::BadTable},
        {"single distance class out of range",
         {{16, 1}, {5, 0}, {5, 0}, {9, 0}, {9, 'a'}, {4, 0}, {4, 14}},
         Lh5Status::BadTable},
    };
    for (const Case& c : cases) {
        BitPacker p;
        for (auto [n, v] : c.bits) p.put(n, v);
        std::vector<uint8_t> out;
        EXPECT_EQ(expand_plain(p.finish(), 10, out), c.expected) << c.name;
    }
}

// A stream that ends on the last byte of its payload, as LHA tools write them, expands: the look-ahead
// past the end is no damage. Cut shorter, no stream is taken as whole: a code runs into the end of
// input, or the bytes come out different.
TEST(Lh5, AStreamEndsOnItsLastByteAndEveryShorterCutFails) {
    for (const auto& data : {samples::concat({samples::text(6000), samples::binary(4000)}),
                             std::vector<uint8_t>{0x41}, std::vector<uint8_t>(20000, 'A')}) {
        const std::vector<uint8_t> stream = lh5_encode(data.data(), data.size());
        std::vector<uint8_t> out;
        // Cut by one byte, the end's FFh may stand in for the last byte by chance.
        for (size_t cut = 0; cut + 1 < stream.size(); ++cut) {
            const Lh5Status s = lh5_expand(stream.data(), cut, static_cast<uint32_t>(cut + 2),
                                           static_cast<uint32_t>(data.size()), out);
            EXPECT_TRUE(s != Lh5Status::Ok || out != data) << cut << " of " << stream.size();
        }
        for (uint32_t budget : {stream.size() + 2, stream.size() + 4096}) {
            EXPECT_EQ(lh5_expand(stream.data(), stream.size(), static_cast<uint32_t>(budget),
                                 static_cast<uint32_t>(data.size()), out),
                      Lh5Status::Ok)
                << budget;
            EXPECT_TRUE(out == data);
        }
    }
}

// Every single-bit error ends with a status (or, by chance, other bytes), never a crash or a hang.
TEST(Lh5, SurvivesEveryBitFlip) {
    const std::vector<uint8_t> data = samples::concat({samples::text(1500), samples::binary(1500)});
    const std::vector<uint8_t> z = lh5_encode(data.data(), data.size());
    std::vector<uint8_t> out;
    int refused = 0;
    for (size_t bit = 0; bit < z.size() * 8; ++bit) {
        std::vector<uint8_t> bad = z;
        bad[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
        const Lh5Status s = expand(bad, data.size(), out);
        if (s != Lh5Status::Ok)
            ++refused;
        else
            EXPECT_EQ(out.size(), data.size());
    }
    EXPECT_GT(refused, 0);
}

} // namespace
