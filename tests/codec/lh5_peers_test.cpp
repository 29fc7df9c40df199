// Interoperability with independent LHA tools: their streams through our decoder, ours through theirs.
#include "codec/lh5.h"
#include "codec/lh5_encoder.h"
#include "codec/member_blocks.h"
#include "codec/member_expand.h"

#include "codec/codec_samples.h"
#include "codec/lha_archive.h"
#include "peer_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Owns a fresh directory for one test. The destructor removes it with all that is in it, also when
// a failed ASSERT leaves the test early.
struct Scratch {
    std::string dir;
    Scratch() {
        // mkdtemp writes the unique suffix over the six X in place, so this must be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/pakvero-peers-XXXXXX";
        dir = mkdtemp(name);
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
};

// Replaces the whole file: our.lzh is written again for each sample, and a shorter archive must
// not keep the tail of a longer one.
void write_file(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A file that cannot be opened reads as empty, so a missing output shows up as a failed comparison
// in the caller.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Standard output of a command, and whether it ended with status 0.
bool capture(const std::string& command, std::vector<uint8_t>& out) {
    out.clear();
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.insert(out.end(), buffer, buffer + n);
    // pclose gives a wait status, not an exit code: a command ended by a signal fails WIFEXITED
    // before WEXITSTATUS is looked at.
    const int status = pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Sample {
    const char* name;
    std::vector<uint8_t> data;
};

std::vector<Sample> samples_for_peers() {
    using namespace samples;
    // The sizes run from a single byte to the 2,000,000 of mixed.bin, whose four parts change the
    // statistics in mid-stream.
    return {
        {"text.txt", text(300000)},
        {"code.bin", binary(250000)},
        {"noise.bin", random_bytes(40000)},
        {"zeros.bin", std::vector<uint8_t>(100000, 0)},
        {"one.txt", {'x'}},
        {"mixed.bin", concat({text(700000, 3), binary(600000, 4), random_bytes(200000, 5), text(500000, 6)})},
    };
}

TEST(Lh5Peers, StreamsOfJlhaExpandWithOurDecoder) {
    REQUIRE_PEER("jlha");
    Scratch s;
    const std::vector<Sample> files = samples_for_peers();
    std::string names;
    for (const Sample& f : files) {
        write_file(s.path(f.name), f.data);
        names += std::string(" ") + f.name;
    }
    // The names go in the order of the samples, because the loop below pairs members[i] with
    // files[i]. Running inside the directory lets them be plain names without a path.
    ASSERT_EQ(std::system(("cd '" + s.dir + "' && jlha c2o5q out.lzh" + names + " > /dev/null").c_str()), 0);
    const std::vector<uint8_t> archive = read_file(s.path("out.lzh"));
    const std::vector<lha::Member> members = lha::members(archive);
    // Must stop the test on a mismatch, as the loop indexes both lists with one counter.
    ASSERT_EQ(members.size(), files.size());
    int compressed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const lha::Member& m = members[i];
        // lha::members lists a member only if its data lies wholly inside the archive, so z and
        // m.packed stay within the vector.
        const uint8_t* z = archive.data() + m.data_offset;
        std::vector<uint8_t> out;
        if (m.method == "-lh0-") { // what would not shrink is stored
            out.assign(z, z + m.packed);
        } else {
            ASSERT_EQ(m.method, "-lh5-") << files[i].name;
            ++compressed;
            // Both the size and the budget are the packed size, so the stream has to decode with
            // no allowance past its last byte.
            ASSERT_EQ(lh5_expand(z, m.packed, m.packed, m.original, out), Lh5Status::Ok) << files[i].name;
            // As a library member the stream ends on the last byte of its payload, with no spare byte.
            const std::vector<uint8_t> stored = add_block_crcs(z, m.packed);
            std::vector<uint8_t> member;
            // The same stream goes through the member layer, with block CRCs added. The callback
            // captures nothing: it gets the vector through the context pointer and appends the
            // pieces in the order they come.
            EXPECT_EQ(expand_member(
                          stored.data(), stored.size(), m.original,
                          [](void* c, const uint8_t* d, size_t n) {
                              static_cast<std::vector<uint8_t>*>(c)->insert(
                                  static_cast<std::vector<uint8_t>*>(c)->end(), d, d + n);
                          },
                          &member),
                      MemberExpand::Ok)
                << files[i].name;
            EXPECT_TRUE(member == files[i].data) << files[i].name;
        }
        // Holds for both branches: a stored member is compared as copied, a compressed one as
        // decoded.
        EXPECT_TRUE(out == files[i].data) << files[i].name;
    }
    // Keeps the test from passing on stored members alone: of the six samples at most two may be
    // stored.
    EXPECT_GE(compressed, 4);
}

struct Peer {
    const char* tool;
    const char* command; // %s: the archive; writes the member to standard output
};

// Encodes each sample, wraps it as the only member of a level-0 archive and compares what the tool
// prints with the original. The checks are EXPECTs, so one bad sample does not hide the results of
// the others.
void our_streams_extract_with(const Peer& peer) {
    Scratch s;
    for (const Sample& f : samples_for_peers()) {
        const std::vector<uint8_t> z = lh5_encode(f.data.data(), f.data.size());
        // The original data goes in beside the stream because the header carries its length and
        // CRC.
        write_file(s.path("our.lzh"), lha::wrap_level0("data.bin", "-lh5-", z, f.data));
        char command[512];
        // peer.command serves as the format string, so it must hold exactly one %s and no other
        // conversion.
        std::snprintf(command, sizeof command, peer.command, s.path("our.lzh").c_str());
        std::vector<uint8_t> out;
        EXPECT_TRUE(capture(command, out)) << peer.tool << " on " << f.name;
        EXPECT_TRUE(out == f.data) << peer.tool << " on " << f.name << ": " << out.size() << " bytes";
    }
}

TEST(Lh5Peers, OurStreamsExtractWithLhasa) {
    REQUIRE_PEER("lhasa");
    // The q keeps lhasa's own messages out of standard output, where they would count as bytes of
    // the member.
    our_streams_extract_with({"lhasa", "lhasa pq '%s' 2>/dev/null"});
}

TEST(Lh5Peers, OurStreamsExtractWithBsdtar) {
    REQUIRE_PEER("bsdtar");
    our_streams_extract_with({"bsdtar", "bsdtar -xOf '%s' 2>/dev/null"});
}

TEST(Lh5Peers, OurStreamsExtractWith7z) {
    REQUIRE_PEER("7z");
    our_streams_extract_with({"7z", "7z x -so '%s' 2>/dev/null"});
}

// lhasa also checks the member's CRC and lower-cases the name it writes.
TEST(Lh5Peers, LhasaExtractsOurStreamToAFile) {
    REQUIRE_PEER("lhasa");
    Scratch s;
    const std::vector<uint8_t> data = samples::text(50000);
    const std::vector<uint8_t> z = lh5_encode(data.data(), data.size());
    write_file(s.path("our.lzh"), lha::wrap_level0("README.TXT", "-lh5-", z, data));
    // lhasa extracts into the current directory, hence the cd into the scratch directory.
    ASSERT_EQ(std::system(("cd '" + s.dir + "' && lhasa xq our.lzh").c_str()), 0);
    EXPECT_TRUE(read_file(s.path("readme.txt")) == data);
    std::vector<uint8_t> tested;
    // Only the exit status matters here; the report, with standard error merged in, is collected
    // and not compared.
    EXPECT_TRUE(capture("lhasa t '" + s.path("our.lzh") + "' 2>&1", tested));
}

} // namespace
