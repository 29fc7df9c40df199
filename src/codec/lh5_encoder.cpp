#include "codec/lh5_encoder.h"

#include "codec/lh5.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
// One short of the window: a distance of the full window size is legal but not every decoder copies it
// safely.
constexpr uint32_t kMaxDistance = kLh5WindowSize - 1;
constexpr int kMaxBits = 16;

class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(int n, uint32_t value) { // n from 0 to 32
        acc_ = (acc_ << n) | (value & static_cast<uint32_t>((uint64_t{1} << n) - 1));
        count_ += n;
        if (count_ >= 32) {
            count_ -= 32;
            const uint32_t word = static_cast<uint32_t>(acc_ >> count_);
            const uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                      static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
            out_.insert(out_.end(), bytes, bytes + 4);
        }
    }
    // Writes what is left, the last byte padded with zero bits.
    void flush() {
        if (count_ % 8) put(8 - count_ % 8, 0);
        while (count_ > 0) {
            count_ -= 8;
            out_.push_back(static_cast<uint8_t>(acc_ >> count_));
        }
    }

  private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int count_ = 0;
};

// Code lengths of a Huffman code for the symbols with a nonzero frequency, none longer than limit.
// Needs at least two such symbols.
void build_lengths(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
    std::fill(lengths, lengths + n, uint8_t{0});
    std::vector<int> order;
    for (int i = 0; i < n; ++i)
        if (freq[i]) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return freq[a] < freq[b]; });
    const int leaves = static_cast<int>(order.size());

    // Two queues: the sorted leaves, and the inner nodes, whose weights come out in order.
    std::vector<uint64_t> weight(2 * leaves);
    std::vector<int> parent(2 * leaves, -1);
    for (int i = 0; i < leaves; ++i) weight[i] = freq[order[i]];
    int leaf = 0, inner = leaves, made = leaves;
    auto take = [&] {
        if (leaf < leaves && (inner >= made || weight[leaf] <= weight[inner])) return leaf++;
        return inner++;
    };
    while (made < 2 * leaves - 1) {
        const int a = take(), b = take();
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = made;
        ++made;
    }
    std::vector<int> depth(2 * leaves, 0);
    for (int i = 2 * leaves - 3; i >= 0; --i) depth[i] = depth[parent[i]] + 1;

    // Lengths by count; codes deeper than the limit are folded up: two leaves at a level too deep
    // become one a level higher, and a shorter leaf makes room by becoming two one level down, which
    // keeps the Kraft sum at one.
    std::vector<int> count(2 * leaves + 1, 0);
    int max_len = 0;
    for (int i = 0; i < leaves; ++i) {
        ++count[depth[i]];
        max_len = std::max(max_len, depth[i]);
    }
    for (int i = max_len; i > limit; --i) {
        while (count[i] > 0) {
            int j = i - 2;
            while (count[j] == 0) --j;
            count[i] -= 2;
            count[i - 1] += 1;
            count[j + 1] += 2;
            count[j] -= 1;
        }
    }
    // The most frequent symbols take the shortest lengths.
    int at = leaves - 1;
    for (int len = 1; len <= std::min(limit, max_len); ++len)
        for (int k = 0; k < count[len]; ++k) lengths[order[at--]] = static_cast<uint8_t>(len);
}

// Canonical codes, in the order that the decoder's table builder assigns them.
void make_codes(const uint8_t* lengths, int n, uint16_t* codes) {
    uint32_t count[kMaxBits + 2] = {};
    for (int i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    uint32_t next[kMaxBits + 2] = {};
    uint32_t code = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    for (int i = 0; i < n; ++i)
        if (lengths[i]) codes[i] = static_cast<uint16_t>(next[lengths[i]]++);
}

struct Code {
    uint8_t len[kLh5NC];
    uint16_t bits[kLh5NC];
    int single = -1; // the one symbol of a code sent as a count of 0
};

// A code for n symbols of the given frequencies; one or no symbol in use makes a single-symbol code,
// unless single is false: some decoders refuse a literal/length code of one symbol, so that one gets a
// second, unused symbol and costs a bit per symbol.
void build_code(const uint32_t* freq, int n, Code& code, bool single = true) {
    int used = 0, last = 0;
    for (int i = 0; i < n; ++i)
        if (freq[i]) ++used, last = i;
    std::fill(code.len, code.len + n, uint8_t{0});
    if (used <= 1 && single) {
        code.single = last;
        return;
    }
    if (used <= 1) {
        code.single = -1;
        code.len[last] = code.len[last == 0 ? 1 : 0] = 1;
        make_codes(code.len, n, code.bits);
        return;
    }
    code.single = -1;
    build_lengths(freq, n, kMaxBits, code.len);
    make_codes(code.len, n, code.bits);
}

inline int distance_class(uint32_t dist) {
    return dist == 0 ? 0 : 32 - __builtin_clz(dist);
}

class BlockWriter {
  public:
    explicit BlockWriter(BitWriter& out) : out_(out) {}

    // tokens: c symbol in the low 16 bits, distance - 1 in the high 16 bits for matches.
    void write(const uint32_t* tokens, size_t count) {
        uint32_t c_freq[kLh5NC] = {}, p_freq[kLh5NP] = {};
        for (size_t i = 0; i < count; ++i) {
            const uint32_t sym = tokens[i] & 0xFFFF;
            ++c_freq[sym];
            if (sym >= 256) ++p_freq[distance_class(tokens[i] >> 16)];
        }
        build_code(c_freq, kLh5NC, c_, false);
        build_code(p_freq, kLh5NP, p_);

        out_.put(16, static_cast<uint32_t>(count));
        if (c_.single >= 0) {
            out_.put(kLh5TBits, 0);
            out_.put(kLh5TBits, 0);
            out_.put(kLh5CBits, 0);
            out_.put(kLh5CBits, static_cast<uint32_t>(c_.single));
        } else {
            write_c_lengths();
        }
        if (p_.single >= 0) {
            out_.put(kLh5PBits, 0);
            out_.put(kLh5PBits, static_cast<uint32_t>(p_.single));
        } else {
            write_pt_lengths(p_.len, kLh5NP, kLh5PBits, -1);
        }

        for (size_t i = 0; i < count; ++i) {
            const uint32_t sym = tokens[i] & 0xFFFF;
            if (c_.single < 0) out_.put(c_.len[sym], c_.bits[sym]);
            if (sym < 256) continue;
            const uint32_t dist = tokens[i] >> 16;
            const int p = distance_class(dist);
            if (p_.single < 0) out_.put(p_.len[p], p_.bits[p]);
            if (p > 1) out_.put(p - 1, dist);
        }
    }

  private:
    // Walks the literal/length lengths as the code-length code sees them, calling emit(t, extra bits,
    // extra value) per code-length symbol.
    template <class Emit> void walk_c_lengths(int n, Emit emit) {
        int i = 0;
        while (i < n) {
            const int k = c_.len[i++];
            if (k != 0) {
                emit(k + 2, 0, 0);
                continue;
            }
            int run = 1;
            while (i < n && c_.len[i] == 0) ++i, ++run;
            if (run <= 2) {
                for (int r = 0; r < run; ++r) emit(0, 0, 0);
            } else if (run <= 18) {
                emit(1, 4, run - 3);
            } else if (run == 19) {
                emit(0, 0, 0);
                emit(1, 4, 15);
            } else {
                emit(2, kLh5CBits, run - 20);
            }
        }
    }

    void write_c_lengths() {
        int n = kLh5NC;
        while (n > 0 && c_.len[n - 1] == 0) --n;
        uint32_t t_freq[kLh5NT] = {};
        walk_c_lengths(n, [&](int t, int, int) { ++t_freq[t]; });
        build_code(t_freq, kLh5NT, t_);
        if (t_.single >= 0) {
            out_.put(kLh5TBits, 0);
            out_.put(kLh5TBits, static_cast<uint32_t>(t_.single));
        } else {
            write_pt_lengths(t_.len, kLh5NT, kLh5TBits, 3);
        }
        out_.put(kLh5CBits, static_cast<uint32_t>(n));
        walk_c_lengths(n, [&](int t, int extra_bits, int extra) {
            if (t_.single < 0) out_.put(t_.len[t], t_.bits[t]);
            out_.put(extra_bits, static_cast<uint32_t>(extra));
        });
    }

    // Lengths 0-6 in 3 bits; 7 and up as 7 followed by (length - 7) one bits and a zero.
    void write_pt_lengths(const uint8_t* len, int nn, int nbit, int special) {
        int n = nn;
        while (n > 0 && len[n - 1] == 0) --n;
        out_.put(nbit, static_cast<uint32_t>(n));
        int i = 0;
        while (i < n) {
            const int k = len[i++];
            if (k <= 6)
                out_.put(3, static_cast<uint32_t>(k));
            else
                out_.put(k - 3, (1u << (k - 3)) - 2);
            if (i == special) {
                int j = i;
                while (j < 6 && len[j] == 0) ++j;
                out_.put(2, static_cast<uint32_t>(j - i));
                i = j;
            }
        }
    }

    BitWriter& out_;
    Code c_, p_, t_;
};

// Hash chains over the window: head holds the newest position of each hash of three bytes, prev links
// each position to the previous one of the same hash.
class MatchFinder {
  public:
    MatchFinder(const uint8_t* data, size_t size)
        : data_(data), size_(size), head_(1u << kHashBits, -1), prev_(kLh5WindowSize, -1) {}

    void insert(size_t pos) {
        if (pos + kMinMatch > size_) return;
        const uint32_t h = hash(pos);
        prev_[pos & (kLh5WindowSize - 1)] = head_[h];
        head_[h] = static_cast<int32_t>(pos);
    }

    // The longest match at pos longer than better_than, within the chain limit.
    // A match this long ends the search: longer ones are rare and save little.
    static constexpr int kNiceLength = 128;

    int find(size_t pos, int better_than, uint32_t& distance, int max_chain) const {
        const size_t avail = size_ - pos;
        if (avail < static_cast<size_t>(kMinMatch)) return 0;
        const int max_len = static_cast<int>(std::min<size_t>(avail, kMaxMatch));
        int best = std::max(better_than, kMinMatch - 1);
        if (best >= max_len) return 0;
        const uint8_t* here = data_ + pos;
        const int64_t lowest = static_cast<int64_t>(pos) - static_cast<int64_t>(kMaxDistance);
        int64_t cand = head_[hash(pos)];
        int found = 0;
        for (int chain = max_chain; cand >= 0 && cand >= lowest && chain > 0; --chain) {
            const uint8_t* there = data_ + cand;
            if (static_cast<size_t>(cand) < pos && there[best] == here[best] && there[0] == here[0] &&
                there[1] == here[1]) {
                const int len = match_length(there, here, max_len);
                if (len > best) {
                    best = len;
                    found = len;
                    distance = static_cast<uint32_t>(pos - static_cast<size_t>(cand));
                    if (len >= max_len || len >= kNiceLength) break;
                }
            }
            const int32_t older = prev_[cand & (kLh5WindowSize - 1)];
            if (older >= cand) break;
            cand = older;
        }
        return found;
    }

  private:
    static constexpr int kHashBits = 15;
    uint32_t hash(size_t pos) const {
        const uint32_t v = (uint32_t{data_[pos]} << 16) | (uint32_t{data_[pos + 1]} << 8) | data_[pos + 2];
        return (v * 2654435761u) >> (32 - kHashBits);
    }
    static int match_length(const uint8_t* a, const uint8_t* b, int max_len) {
        int len = 0;
        while (len + 8 <= max_len) {
            uint64_t x, y;
            std::memcpy(&x, a + len, 8);
            std::memcpy(&y, b + len, 8);
            if (x != y) return len + (__builtin_ctzll(x ^ y) >> 3);
            len += 8;
        }
        while (len < max_len && a[len] == b[len]) ++len;
        return len;
    }

    const uint8_t* data_;
    size_t size_;
    std::vector<int32_t> head_;
    std::vector<int32_t> prev_;
};

} // namespace

std::vector<uint8_t> lh5_encode(const uint8_t* data, size_t size, const Lh5EncodeOptions& options) {
    std::vector<uint8_t> out;
    if (!options.sink) out.reserve(size / 2 + 64);
    BitWriter bits(out);
    BlockWriter blocks(bits);
    MatchFinder finder(data, size);
    auto hand_on = [&]() {
        if (!options.sink || out.empty()) return;
        options.sink(options.sink_context, out.data(), out.size());
        out.clear();
    };

    const size_t block_symbols = static_cast<size_t>(std::clamp(options.block_symbols, 1, 65535));
    std::vector<uint32_t> tokens;
    tokens.reserve(block_symbols);
    size_t pos = 0;
    auto emit = [&](uint32_t token) {
        tokens.push_back(token);
        if (tokens.size() == block_symbols) {
            blocks.write(tokens.data(), tokens.size());
            tokens.clear();
            hand_on();
            if (options.progress) options.progress(options.progress_context, pos, size);
        }
    };
    auto literal = [&](size_t pos) { emit(data[pos]); };
    auto match = [&](int len, uint32_t distance) {
        emit(static_cast<uint32_t>(len + 253) | ((distance - 1) << 16));
    };

    // Lazy evaluation: a match is taken only when the next position does not start a longer one.
    int pending_len = 0;
    uint32_t pending_dist = 0;
    bool pending = false; // a literal or match for pos - 1 not yet emitted
    while (pos < size) {
        finder.insert(pos);
        uint32_t dist = 0;
        // With a good match in hand the next position is looked at less hard, as a longer one is rare.
        const int chain =
            pending && pending_len >= 16 ? std::max(1, options.max_chain / 4) : options.max_chain;
        int len =
            (pending && pending_len >= 32) ? 0 : finder.find(pos, pending ? pending_len : 0, dist, chain);
        // The match in hand stays unless the next one is longer; one byte longer is not worth a
        // distance class more than two classes further.
        const bool better =
            len > pending_len + 1 ||
            (len == pending_len + 1 && distance_class(dist - 1) <= distance_class(pending_dist - 1) + 2);
        if (pending && pending_len >= kMinMatch && !better) {
            match(pending_len, pending_dist);
            const size_t stop = pos - 1 + static_cast<size_t>(pending_len);
            for (size_t p = pos + 1; p < stop; ++p) finder.insert(p);
            pos = stop;
            pending = false;
            pending_len = 0;
            continue;
        }
        if (pending) literal(pos - 1);
        pending = true;
        pending_len = len;
        pending_dist = dist;
        ++pos;
    }
    if (pending) {
        if (pending_len >= kMinMatch)
            match(pending_len, pending_dist);
        else
            literal(pos - 1);
    }
    if (!tokens.empty()) blocks.write(tokens.data(), tokens.size());
    bits.flush();
    hand_on();
    return out;
}

std::vector<uint8_t> lh5_encode_blocks(const std::vector<std::vector<Lh5Token>>& blocks) {
    std::vector<uint8_t> out;
    BitWriter bits(out);
    BlockWriter writer(bits);
    for (const auto& block : blocks) {
        std::vector<uint32_t> tokens;
        for (const Lh5Token& t : block) tokens.push_back(t.symbol | (uint32_t{t.distance} << 16));
        writer.write(tokens.data(), tokens.size());
    }
    bits.flush();
    return out;
}
