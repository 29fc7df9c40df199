// The codec's inner loops on the benchmark corpus (PAKVERO_BENCH_FILE, default bench-corpus/corpus.tar,
// of which the first 8 MB are used): the CRC, the decoder with and without the block CRCs, the
// compressor. Bytes per second are of expanded data.
#include "codec/crc.h"
#include "codec/lh5.h"
#include "codec/lh5_encoder.h"
#include "codec/member_blocks.h"

#include "codec/codec_samples.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Read once, on the first call, and shared by all four benchmarks, so their figures refer to the
// same bytes. Each benchmark first calls it ahead of its timed loop, which keeps file reading out
// of the measurement.
const std::vector<uint8_t>& input() {
    static const std::vector<uint8_t> data = [] {
        const char* path = std::getenv("PAKVERO_BENCH_FILE");
        std::ifstream in(path ? path : "bench-corpus/corpus.tar", std::ios::binary);
        std::vector<uint8_t> v{std::istreambuf_iterator<char>(in), {}};
        // A missing and an empty file both end here, since a stream that failed to open yields no
        // bytes. The samples asked for come to 4 + 3 + 1 = 8 MB, the same as the cap below.
        if (v.empty())
            v = samples::concat(
                {samples::text(4 << 20), samples::binary(3 << 20), samples::random_bytes(1 << 20)});
        if (v.size() > (8u << 20)) v.resize(8u << 20);
        return v;
    }();
    return data;
}

// Compressed once, on first use; callers fetch it before their loops, so the decoder's figures
// carry no encoding time.
const std::vector<uint8_t>& stream() {
    static const std::vector<uint8_t> z = lh5_encode(input().data(), input().size());
    return z;
}

void BM_Crc(benchmark::State& state) {
    const std::vector<uint8_t>& d = input();
    // Starts again from kCrcStart on each pass, so every pass does identical work; DoNotOptimize
    // stops the compiler from dropping a result nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(crc16_update(kCrcStart, d.data(), d.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}

void BM_Decode(benchmark::State& state) {
    const std::vector<uint8_t>& z = stream();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        lh5_expand(z.data(), z.size(), static_cast<uint32_t>(z.size()), static_cast<uint32_t>(input().size()),
                   out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input().size()));
}

// As the installer reads a member: block CRCs checked and stripped, then expanded.
void BM_DecodeMember(benchmark::State& state) {
    const std::vector<uint8_t> member = member_stored_form(stream().data(), stream().size());
    std::vector<uint8_t> work, out;
    for (auto _ : state) {
        // Stripping works in place on this buffer, so each pass needs a fresh copy of the member.
        // The copy is inside the timed loop and counts towards the result.
        work = member;
        size_t payload = 0, bad = 0;
        strip_block_crcs(work.data(), work.size(), true, payload, bad);
        // The length of the data is what remained after stripping, whereas the third argument
        // still counts the block CRCs. BM_Decode has none and passes one size for both.
        lh5_expand(work.data(), payload, static_cast<uint32_t>(member.size()),
                   static_cast<uint32_t>(input().size()), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input().size()));
}

void BM_Encode(benchmark::State& state) {
    const std::vector<uint8_t>& d = input();
    for (auto _ : state) benchmark::DoNotOptimize(lh5_encode(d.data(), d.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}

BENCHMARK(BM_Crc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMember)->Unit(benchmark::kMillisecond);
// Fixed at three passes; for the other benchmarks the library picks the count from the running
// time.
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
