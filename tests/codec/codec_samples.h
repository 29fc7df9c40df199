// Sample inputs for the codec tests: deterministic, so that a failure can be replayed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samples {

// A xorshift step: the state is also the result. A state of 0 would stay 0 for good, so seeds must
// not be zero.
inline uint64_t next_random(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// The seed is a copy, so two calls with the same seed start with the same bytes; pass another seed
// where parts must differ.
inline std::vector<uint8_t> random_bytes(size_t size, uint64_t seed = 0x9E3779B97F4A7C15ull) {
    std::vector<uint8_t> out(size);
    for (auto& b : out) b = static_cast<uint8_t>(next_random(seed) >> 32);
    return out;
}

// Words with a skewed frequency, in lines of CR LF text.
inline std::vector<uint8_t> text(size_t size, uint64_t seed = 12345) {
    static const char* const words[] = {"the",     "installer", "drive",  "of",         "file", "and",
                                        "library", "PAKVERO",   "script", "to",         "a",    "DOS",
                                        "window",  "is",        "member", "CONFIG.SYS", "copy", "@If"};
    std::vector<uint8_t> out;
    size_t column = 0;
    while (out.size() < size) {
        const uint64_t r = next_random(seed);
        // The product is at most 6 * 2 = 12, and it is 0 whenever either factor is, which is 9 of
        // the 21 combinations; the first word is therefore by far the commonest.
        const std::string w = words[(r % 7) * (r % 3) % 18];
        out.insert(out.end(), w.begin(), w.end());
        column += w.size() + 1;
        // The line break takes the place of the space once the words and their spaces pass 70
        // columns.
        if (column > 70) {
            out.push_back('\r');
            out.push_back('\n');
            column = 0;
        } else {
            out.push_back(' ');
        }
    }
    // The last word usually overshoots, so the text may end in mid-word or between CR and LF.
    out.resize(size);
    return out;
}

// Something like program code: little-endian words, small constants, repeated instruction patterns.
inline std::vector<uint8_t> binary(size_t size, uint64_t seed = 777) {
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const uint64_t r = next_random(seed);
        // The low part of r picks the pattern and higher bits fill in its operands. Case 2 adds 0
        // to 15 zero bytes; when it adds none, the loop simply draws again.
        switch (r % 5) {
        case 0:
            out.insert(out.end(), {0x55, 0x8B, 0xEC, 0x83, 0xEC, static_cast<uint8_t>(r >> 8 & 0x1E)});
            break;
        case 1:
            out.insert(out.end(), {static_cast<uint8_t>(r >> 16), static_cast<uint8_t>(r >> 24 & 3), 0, 0});
            break;
        case 2: out.insert(out.end(), static_cast<size_t>(r >> 40 & 15), uint8_t{0}); break;
        case 3: out.push_back(static_cast<uint8_t>(r >> 32)); break;
        default:
            out.insert(out.end(), {0xE8, static_cast<uint8_t>(r >> 8), static_cast<uint8_t>(r >> 12), 0xFF});
            break;
        }
    }
    out.resize(size);
    return out;
}

inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace samples
