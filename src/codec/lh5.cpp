#include "codec/lh5.h"

#include "codec/huffman.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kMask = kLh5WindowSize - 1;

Lh5Status from_table(TableStatus s) {
    switch (s) {
    case TableStatus::Ok: return Lh5Status::Ok;
    case TableStatus::TooLong: return Lh5Status::CodeTooLong;
    default: return Lh5Status::BadTable;
    }
}

// A list of lengths in the 3-bit form: 0-6 as they are, 7 and up as 7 plus the count of 1 bits that
// follow (ended by a 0). After special lengths, 2 bits give a run of zero lengths. The result builds
// the table that serves the code-length code and the distance code in turn.
Lh5Status read_pt_len(Lh5Decoder& d, int nn, int nbit, int special) {
    BitReader& in = d.in;
    const unsigned n = bits_get(in, nbit);
    if (n == 0) {
        const unsigned c = bits_get(in, nbit);
        if (c >= static_cast<unsigned>(nn)) return Lh5Status::BadTable;
        std::fill(d.t.pt_len, d.t.pt_len + nn, uint8_t{0});
        fill_single(d.t.pt_table, kLh5PTableBits, c);
        return Lh5Status::Ok;
    }
    if (n > static_cast<unsigned>(nn)) return Lh5Status::BadTable;
    unsigned i = 0;
    while (i < n) {
        unsigned c = bits_peek(in, 3);
        if (c == 7) {
            // Further 1 bits, from bit 12 of the 16-bit look-ahead down; at most 13 of them.
            const uint32_t ahead = bits_peek(in, 16);
            for (uint32_t mask = 1u << 12; mask && (ahead & mask); mask >>= 1) ++c;
        }
        bits_consume(in, c < 7 ? 3 : static_cast<int>(c) - 3);
        d.t.pt_len[i++] = static_cast<uint8_t>(c);
        if (static_cast<int>(i) == special) {
            for (unsigned zeros = bits_get(in, 2); zeros > 0 && i < static_cast<unsigned>(nn); --zeros)
                d.t.pt_len[i++] = 0;
        }
    }
    std::fill(d.t.pt_len + i, d.t.pt_len + nn, uint8_t{0});
    return from_table(make_table(nn, d.t.pt_len, kLh5PTableBits, d.t.pt_table, d.t.left, d.t.right));
}

// The literal/length lengths, coded with the code-length code: 0 one zero, 1 a run of 3-18 zeros,
// 2 a run of 20-531 zeros, t from 3 a length of t - 2.
Lh5Status read_c_len(Lh5Decoder& d) {
    BitReader& in = d.in;
    const unsigned n = bits_get(in, kLh5CBits);
    if (n == 0) {
        const unsigned c = bits_get(in, kLh5CBits);
        if (c >= static_cast<unsigned>(kLh5NC)) return Lh5Status::BadTable;
        std::fill(d.t.c_len, d.t.c_len + kLh5NC, uint8_t{0});
        fill_single(d.t.c_table, kLh5CTableBits, c);
        return Lh5Status::Ok;
    }
    if (n > static_cast<unsigned>(kLh5NC)) return Lh5Status::BadTable;
    unsigned i = 0;
    while (i < n) {
        const unsigned c = huf_read(in, d.t.pt_table, kLh5PTableBits, kLh5NT, d.t.left, d.t.right);
        if (c > 2) {
            d.t.c_len[i++] = static_cast<uint8_t>(c - 2);
            continue;
        }
        const unsigned run = c == 0 ? 1 : c == 1 ? bits_get(in, 4) + 3 : bits_get(in, kLh5CBits) + 20;
        if (i + run > static_cast<unsigned>(kLh5NC)) return Lh5Status::BadTable;
        std::fill(d.t.c_len + i, d.t.c_len + i + run, uint8_t{0});
        i += run;
    }
    std::fill(d.t.c_len + i, d.t.c_len + kLh5NC, uint8_t{0});
    return from_table(make_table(kLh5NC, d.t.c_len, kLh5CTableBits, d.t.c_table, d.t.left, d.t.right));
}

// Distance class p stands for 2^(p-1) and p - 1 further bits (class 0 for distance 0).
constexpr uint32_t distance_base(unsigned p) {
    return (1u << p) >> 1;
}
constexpr unsigned extra_bits(unsigned p) {
    return p ? p - 1 : 0;
}

constexpr auto kDistanceBase = [] {
    std::array<uint16_t, kLh5NP> v{};
    for (unsigned p = 0; p < kLh5NP; ++p) v[p] = static_cast<uint16_t>(distance_base(p));
    return v;
}();
constexpr auto kExtraMask = [] {
    std::array<uint16_t, kLh5NP> v{};
    for (unsigned p = 0; p < kLh5NP; ++p) v[p] = static_cast<uint16_t>((1u << extra_bits(p)) - 1);
    return v;
}();

// Once the distance code is built, its leaves carry the class's further bits in their length, so that
// a distance is taken in one step.
void fold_extra_bits(const Lh5Tables& t) {
    auto fold = [](uint16_t& entry) {
        const unsigned p = huf_number(entry);
        if (p < static_cast<unsigned>(kLh5NP)) entry = huf_entry(p, huf_length(entry) + extra_bits(p));
    };
    for (int i = 0; i < (1 << kLh5PTableBits); ++i) fold(t.pt_table[i]);
    for (int node = kLh5NP; node < 2 * kLh5NP - 1; ++node) {
        fold(t.left[node]);
        fold(t.right[node]);
    }
}

Lh5Status read_block(Lh5Decoder& d) {
    d.block_left = static_cast<uint16_t>(bits_get(d.in, 16));
    Lh5Status s = read_pt_len(d, kLh5NT, kLh5TBits, 3);
    if (s == Lh5Status::Ok) s = read_c_len(d);
    if (s == Lh5Status::Ok) s = read_pt_len(d, kLh5NP, kLh5PBits, -1);
    if (s == Lh5Status::Ok) fold_extra_bits(d.t);
    return bits_overrun(d.in) ? Lh5Status::SourceFailed : s;
}

inline uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void store8(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}
inline uint32_t load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store4(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Copies count bytes inside the window, from from (modulo the window) to pos, one byte after another as
// the format defines it: a source that overlaps the bytes being written repeats them. pos + count never
// passes the window's end, and nothing is written past pos + count: the bytes there are the previous
// block's, which later matches may still read.
__attribute__((always_inline)) inline void copy_match(uint8_t* w, uint32_t pos, uint32_t from,
                                                      uint32_t count) {
    uint8_t* const dst = w + pos;
    const uint8_t* const src = w + from;
    // A source behind the bytes being written, at least count away, or one ahead of them (the previous
    // block): either way a copy that reads before it writes is the format's copy.
    const bool apart =
        from < pos ? pos - from >= count : from + count <= static_cast<uint32_t>(kLh5WindowSize);
    if (apart) {
        if (count <= 8) {
            if (count >= 4) {
                const uint32_t head = load4(src), tail = load4(src + count - 4);
                store4(dst, head);
                store4(dst + count - 4, tail);
            } else { // 1 to 3, the shortest only where the output ends
                for (uint32_t i = 0; i < count; ++i) dst[i] = src[i];
            }
            return;
        }
        if (count <= 16) {
            const uint64_t head = load8(src), tail = load8(src + count - 8);
            store8(dst, head);
            store8(dst + count - 8, tail);
            return;
        }
        if (from > pos) { // may overlap ahead: the whole source is read first
            std::memmove(dst, src, count);
            return;
        }
        std::memcpy(dst, src, count);
        return;
    }
    if (from < pos) {
        const uint32_t gap = pos - from;
        if (gap >= 8) { // eight at a time; each eight was written before it is read
            uint32_t i = 0;
            for (; i + 8 <= count; i += 8) store8(dst + i, load8(src + i));
            if (i < count) store8(dst + count - 8, load8(src + count - 8));
        } else if (gap == 1) {
            std::memset(dst, *src, count);
        } else {
            for (uint32_t i = 0; i < count; ++i) dst[i] = src[i];
        }
        return;
    }
    // From the previous block's end round to this block's start.
    for (uint32_t i = 0; i < count; ++i) dst[i] = w[(from + i) & kMask];
}

#if defined(__SSE2__)
// The first n (0 to 16) of 16 bytes.
constexpr auto kHeadMasks = [] {
    std::array<std::array<uint8_t, 16>, 17> m{};
    for (int n = 0; n <= 16; ++n)
        for (int i = 0; i < n; ++i) m[n][i] = 0xFF;
    return m;
}();

// A copy of up to 16 bytes whose source is not overwritten by it, without a branch on its length: the
// 16 bytes at the destination are read first and the ones past the copy written back as they were.
inline void copy_short(uint8_t* dst, const uint8_t* src, uint32_t count) {
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kHeadMasks[count].data()));
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i merged = _mm_or_si128(_mm_and_si128(mask, from), _mm_andnot_si128(mask, old));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), merged);
}
#endif

// copy_match, with the common short copies made without a branch on their length.
__attribute__((always_inline)) inline void copy_any(uint8_t* w, uint32_t pos, uint32_t from, uint32_t count) {
#if defined(__SSE2__)
    constexpr uint32_t kLast = kLh5WindowSize - 16;
    if (count <= 16 && pos <= kLast && from <= kLast && (from > pos || pos - from >= count)) {
        copy_short(w + pos, w + from, count);
        return;
    }
#endif
    copy_match(w, pos, from, count);
}

// The state that the fast zone works on, in and out. Its own locals, whose addresses are never taken,
// stay in registers: the window's byte stores could alias anything else.
struct Zone {
    uint64_t bits;
    unsigned avail;
    const uint8_t* next;
    uint32_t pos;
    uint32_t block_left;
    uint32_t match_left; // of a match cut short by the end of the output
    uint32_t match_from;
};

// Decodes symbols while next has not passed limit, 16 bytes before the end of what is in hand: bytes
// are taken early at no cost there. Stops at the end of the block, of the output (count) or of the
// zone, with at least 16 bits ahead. Made twice: shifts by a register of the processor's choice (BMI2)
// save moves where they are to be had. The choice is made while the program is loaded, before the
// ThreadSanitizer's run-time is ready to watch it, so a build under that sanitizer keeps one version.
#if defined(__SANITIZE_THREAD__)
#define PAKVERO_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PAKVERO_TSAN 1
#endif
#endif
#ifndef PAKVERO_TSAN
__attribute__((target_clones("default", "bmi2")))
#endif
Zone
fast_zone(Zone z, uint8_t* const w, const uint32_t count, const uint8_t* const limit, const Lh5Tables& t) {
    uint64_t bits = z.bits;
    unsigned avail = z.avail;
    const uint8_t* next = z.next;
    uint8_t* out = w + z.pos;
    const uint16_t* const ct = t.c_table;
    const uint16_t* const pt = t.pt_table;
    // Where the block would end if every symbol left were a literal: a literal moves the output one
    // towards it, a match of k bytes moves it k - 1 away. Until stop neither the block nor the output
    // can end.
    uint32_t block_end = z.pos + z.block_left;
    uint8_t* stop = w + std::min(block_end, count);
    z.match_left = 0;
    // Topped up without a branch to the 44 bits that a match may need (length code, distance code,
    // further bits), which also serve three literals of at most 12 bits each (a literal's entry holds
    // the byte itself and nothing in bits 8-10).
    auto literal = [](unsigned e) { return (e & 0x700) == 0; };
    while (out != stop && next <= limit) {
        bits |= load_be64(next) >> avail;
        next += (avail ^ 63) >> 3; // the whole bytes that fit in 63 bits
        avail |= 56;
        unsigned e = ct[bits >> (64 - kLh5CTableBits)];
        if (__builtin_expect(literal(e), 1)) {
            *out++ = static_cast<uint8_t>(e);
            bits <<= e >> 11;
            avail -= e >> 11;
            if (out == stop) break;
            e = ct[bits >> (64 - kLh5CTableBits)];
            if (__builtin_expect(literal(e), 1)) {
                *out++ = static_cast<uint8_t>(e);
                bits <<= e >> 11;
                avail -= e >> 11;
                if (out == stop) break;
                e = ct[bits >> (64 - kLh5CTableBits)];
                if (__builtin_expect(literal(e), 1)) {
                    *out++ = static_cast<uint8_t>(e);
                    bits <<= e >> 11;
                    avail -= e >> 11;
                    continue;
                }
            }
            if (avail < 44) {
                if (next > limit) break; // nothing of this symbol is taken yet
                bits |= load_be64(next) >> avail;
                next += (avail ^ 63) >> 3; // the whole bytes that fit in 63 bits
                avail |= 56;
            }
        }
        if ((e & 0x7FF) >= static_cast<unsigned>(kLh5NC)) {
            e = huf_walk(static_cast<uint16_t>(e), bits, 63 - kLh5CTableBits, kLh5NC, t.left, t.right);
            if ((e & 0x7FF) < 256) {
                *out++ = static_cast<uint8_t>(e);
                bits <<= e >> 11;
                avail -= e >> 11;
                continue;
            }
        }
        bits <<= e >> 11;
        avail -= e >> 11;
        const uint32_t length = (e & 0x7FF) - 253;

        uint16_t pe = pt[bits >> (64 - kLh5PTableBits)];
        if (huf_number(pe) >= static_cast<unsigned>(kLh5NP))
            pe = huf_walk(pe, bits, 63 - kLh5PTableBits, kLh5NP, t.left, t.right);
        // The length holds the code and the further bits: the further bits end the stretch it covers.
        const unsigned total = huf_length(pe);
        const unsigned p = huf_number(pe);
        const uint32_t distance =
            kDistanceBase[p] + (static_cast<uint32_t>((bits >> 1) >> (63 - total)) & kExtraMask[p]);
        bits <<= total;
        avail -= total;

        const uint32_t pos = static_cast<uint32_t>(out - w);
        const uint32_t from = (pos - distance - 1) & kMask;
        const uint32_t k = std::min(length, count - pos);
        copy_any(w, pos, from, k);
        out += k;
        block_end += k - 1;
        if (k < length) {
            z.match_left = length - k;
            z.match_from = (from + k) & kMask;
            break;
        }
        stop = w + std::min(block_end, count);
    }
    if (avail < 16) {
        bits |= load_be64(next) >> avail;
        next += (avail ^ 63) >> 3; // the whole bytes that fit in 63 bits
        avail |= 56;
    }
    z.bits = bits;
    z.avail = avail;
    z.next = next;
    z.pos = static_cast<uint32_t>(out - w);
    z.block_left = block_end - z.pos;
    return z;
}

} // namespace

void lh5_start(Lh5Decoder& d, Lh5Tables tables, ByteSource source, uint32_t budget) {
    d.t = tables;
    d.block_left = 0;
    d.match_left = 0;
    d.match_from = 0;
    std::memset(d.t.window, kLh5WindowFill, kLh5WindowSize);
    bits_start(d.in, source, budget);
}

Lh5Status lh5_decode(Lh5Decoder& d, uint32_t count) {
    uint8_t* const w = d.t.window;
    uint32_t pos = 0;
    if (d.match_left) {
        const uint32_t k = std::min<uint32_t>(d.match_left, count);
        copy_match(w, 0, d.match_from, k);
        d.match_from = static_cast<uint16_t>((d.match_from + k) & kMask);
        d.match_left = static_cast<uint16_t>(d.match_left - k);
        pos = k;
    }

    // The bit reader's state lives in locals here: the window's byte stores could alias it otherwise.
    BitReader& in = d.in;
    uint64_t bits = in.bits;
    int avail = in.avail;
    const uint8_t* next = in.next;
    const uint8_t* end = in.end;
    uint32_t budget = in.budget;
    uint32_t block_left = d.block_left;
    const uint16_t* const ct = d.t.c_table;
    const uint16_t* const pt = d.t.pt_table;
    const uint16_t* const left = d.t.left;
    const uint16_t* const right = d.t.right;

    auto spill = [&] {
        in.bits = bits;
        in.avail = avail;
        in.next = next;
        in.end = end;
        in.budget = budget;
    };
    auto reload = [&] {
        bits = in.bits;
        avail = in.avail;
        next = in.next;
        end = in.end;
        budget = in.budget;
    };
    // Outside the fast zone: 16 bits ahead after every step, as the original reader kept them; only
    // bytes already in hand are taken in bulk.
    auto consume = [&](unsigned n) {
        bits <<= n;
        avail -= static_cast<int>(n);
        if (avail >= 16) return;
        if (end - next >= 8 && budget >= 8) {
            const int take = (63 - avail) >> 3;
            bits |= load_be64(next) >> avail;
            next += take;
            budget -= static_cast<uint32_t>(take);
            avail += take * 8;
        } else {
            spill();
            bits_fill(in, 16);
            reload();
        }
    };
    // One match, its length code taken: the distance, the copy, and what is left for the next call.
    auto match = [&](uint32_t length, uint32_t distance) {
        const uint32_t from = (pos - distance - 1) & kMask;
        const uint32_t k = std::min(length, count - pos);
        copy_match(w, pos, from, k);
        pos += k;
        if (k < length) {
            d.match_left = static_cast<uint16_t>(length - k);
            d.match_from = static_cast<uint16_t>((from + k) & kMask);
        }
    };

    while (pos < count) {
        // The fast zone: with 24 bytes in hand and in the budget, bytes may be taken early at no cost.
        // Before each symbol the look-ahead holds the 44 bits that a match may need (length code,
        // distance code, extra bits). Symbols are counted against the block and against the output
        // left, each giving at least one byte.
        // The fast zone: 24 bytes in hand and in the budget.
        if (block_left != 0 && end - next >= 24 && budget >= 24) {
            const uint8_t* const limit =
                next + (std::min<size_t>(static_cast<size_t>(end - next), budget) - 16);
            Zone z{bits, static_cast<unsigned>(avail), next, pos, block_left, 0, 0};
            z = fast_zone(z, w, count, limit, d.t);
            budget -= static_cast<uint32_t>(z.next - next);
            bits = z.bits;
            avail = static_cast<int>(z.avail);
            next = z.next;
            pos = z.pos;
            block_left = z.block_left;
            if (z.match_left) {
                d.match_left = static_cast<uint16_t>(z.match_left);
                d.match_from = static_cast<uint16_t>(z.match_from);
            }
            continue;
        }

        // One symbol with the original reader's timing.
        if (block_left == 0) {
            spill();
            const Lh5Status s = read_block(d);
            reload();
            if (s != Lh5Status::Ok) return s;
            // The 16-bit count runs down from 65,536 when it was sent as 0.
            block_left = d.block_left ? d.block_left : 0x10000;
        }
        --block_left;
        uint16_t e = ct[bits >> (64 - kLh5CTableBits)];
        if (huf_number(e) >= static_cast<unsigned>(kLh5NC))
            e = huf_walk(e, bits, 63 - kLh5CTableBits, kLh5NC, left, right);
        consume(huf_length(e));
        const unsigned symbol = huf_number(e);
        if (symbol < 256) {
            w[pos++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint16_t pe = pt[bits >> (64 - kLh5PTableBits)];
        if (huf_number(pe) >= static_cast<unsigned>(kLh5NP))
            pe = huf_walk(pe, bits, 63 - kLh5PTableBits, kLh5NP, left, right);
        const unsigned p = huf_number(pe);
        consume(huf_length(pe) - extra_bits(p));
        uint32_t distance = distance_base(p);
        if (p > 1) {
            distance += static_cast<uint32_t>(bits >> (64 - extra_bits(p)));
            consume(extra_bits(p));
        }
        match(symbol - 253, distance);
    }
    spill();
    d.block_left = block_left;
    return bits_overrun(in) ? Lh5Status::SourceFailed : Lh5Status::Ok;
}

namespace {

struct MemoryStream {
    const uint8_t* data;
    size_t size;
    int pulls = 0;
};

bool pull_memory(void* context, const uint8_t** data, size_t* size) {
    static const uint8_t end_of_input = 0xFF;
    MemoryStream& m = *static_cast<MemoryStream*>(context);
    switch (m.pulls++) {
    case 0:
        if (m.size > 0) {
            *data = m.data;
            *size = m.size;
            return true;
        }
        ++m.pulls;
        [[fallthrough]];
    case 1: *data = &end_of_input, *size = 1; return true;
    default: return false;
    }
}

} // namespace

Lh5Status lh5_expand(const uint8_t* data, size_t size, uint32_t budget, uint32_t expanded_size,
                     std::vector<uint8_t>& out) {
    auto buffers = std::make_unique<Lh5Buffers>();
    MemoryStream stream{data, size};
    Lh5Decoder d;
    lh5_start(d, buffers->tables(), ByteSource{pull_memory, &stream}, budget);
    out.clear();
    out.reserve(expanded_size);
    for (uint32_t left = expanded_size; left > 0;) {
        const uint32_t n = std::min<uint32_t>(left, kLh5WindowSize);
        const Lh5Status s = lh5_decode(d, n);
        if (s != Lh5Status::Ok) return s;
        out.insert(out.end(), buffers->window, buffers->window + n);
        left -= n;
    }
    return d.in.failed ? Lh5Status::SourceFailed : Lh5Status::Ok;
}
