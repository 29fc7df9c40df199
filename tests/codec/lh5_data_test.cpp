/*
 * Expands stored LHA streams and an archive made by another tool, then compares lengths and CRCs,
 * since the original data is not kept beside them. The raw streams are listed in a text file that
 * gives name, length and CRC; the archive is taken apart by lha::members. Raw streams are checked
 * with crc16_update, archive members with lha::crc16_arc, which is the CRC their headers carry.
 */
#include "codec/crc.h"
#include "codec/lh5.h"

#include "codec/lha_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string data_path(const std::string& name) {
    return std::string(PAKVERO_SOURCE_DIR) + "/tests/data/lh5/" + name;
}

std::vector<uint8_t> load(const std::string& name) {
    std::ifstream in(data_path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// LHA streams stop on their last code bits; seen as plain streams (zero bits after them) they expand.
TEST(Lh5Data, RawStreamsExpandToTheirLengthAndCrc) {
    std::ifstream list(data_path("streams.txt"));
    std::string line;
    int streams = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        uint32_t length = 0;
        unsigned crc = 0;
        // std::hex comes after the length, so the length is read as decimal and the CRC as
        // hexadecimal.
        fields >> name >> length >> std::hex >> crc;
        const std::vector<uint8_t> z = load(name);
        // load gives an empty vector for a file it can't open; this stops here with the name.
        ASSERT_FALSE(z.empty()) << name;
        std::vector<uint8_t> out;
        ASSERT_EQ(lh5_expand(z.data(), z.size(), static_cast<uint32_t>(z.size()), length, out), Lh5Status::Ok)
            << name;
        EXPECT_EQ(crc16_update(kCrcStart, out.data(), out.size()), crc) << name;
        ++streams;
    }
    // Without this, a missing list would run the loop zero times and pass.
    EXPECT_GT(streams, 0);
}

TEST(Lh5Data, MembersOfAnArchiveByAnotherToolExpand) {
    const std::vector<uint8_t> archive = load("jlha_samples.lzh");
    const std::vector<lha::Member> members = lha::members(archive);
    ASSERT_EQ(members.size(), 5u);
    int compressed = 0;
    for (const lha::Member& m : members) {
        const uint8_t* z = archive.data() + m.data_offset;
        std::vector<uint8_t> out;
        if (m.method == "-lh5-") {
            ++compressed;
            ASSERT_EQ(lh5_expand(z, m.packed, m.packed, m.original, out), Lh5Status::Ok);
            // In a library the stream gets one spare byte, after which the installer's reader, which
            // reads one byte FFh past the payload and no further, is content too.
            std::vector<uint8_t> spared(z, z + m.packed);
            spared.push_back(0);
            std::vector<uint8_t> again;
            // The budget is two more than the bytes handed over: m.packed + 1 with the spare byte,
            // plus 2.
            ASSERT_EQ(lh5_expand(spared.data(), spared.size(), m.packed + 3, m.original, again),
                      Lh5Status::Ok);
            EXPECT_EQ(again, out);
        } else {
            ASSERT_EQ(m.method, "-lh0-");
            out.assign(z, z + m.packed);
        }
        EXPECT_EQ(out.size(), m.original);
        EXPECT_EQ(lha::crc16_arc(out.data(), out.size()), m.crc) << m.method << " of " << m.original;
    }
    // Three of the five members are compressed; the other two are stored and checked by CRC alone.
    EXPECT_EQ(compressed, 3);
}

} // namespace
