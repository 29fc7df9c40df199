// Our -lh5- compressor: LZ77 over the 8,192-byte window with matches of 3 to 256 bytes found through
// hash chains, literals and lengths and distance classes coded per block with Huffman codes of at most
// 16 bits, in the block format that every -lh5- decoder reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Lh5EncodeOptions {
    int max_chain = 256;       // candidates looked at per position
    int block_symbols = 16384; // literal/length symbols per Huffman block
    // Called after every block with the input bytes done so far.
    void (*progress)(void* context, size_t done, size_t total) = nullptr;
    void* progress_context = nullptr;
    // When set, the stream leaves after every block through sink instead of being returned whole, so
    // that a large input never has its whole output in memory.
    void (*sink)(void* context, const uint8_t* bytes, size_t size) = nullptr;
    void* sink_context = nullptr;
};

// The compressed stream of size bytes, ending with the byte that holds its last code bits (empty when
// options.sink took it).
std::vector<uint8_t> lh5_encode(const uint8_t* data, size_t size, const Lh5EncodeOptions& options = {});

// A token of the stream: a literal (symbol below 256) or a match (symbol 256 + length - 3) with its
// distance - 1 as the stream stores it.
struct Lh5Token {
    uint16_t symbol;
    uint16_t distance;
};

// Writes each list of tokens as one Huffman block. For streams made to order.
std::vector<uint8_t> lh5_encode_blocks(const std::vector<std::vector<Lh5Token>>& blocks);
