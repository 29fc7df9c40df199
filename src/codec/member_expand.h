// Expanding a compressed member whose stored form is in memory, exactly as the installer's reader
// takes it (block CRCs checked block by block, one byte FFh past the payload, the budget of the stored
// size), with the output handed out in pieces of up to 8,192 bytes. What the tools use.
#pragma once

#include <cstddef>
#include <cstdint>

enum class MemberExpand : uint8_t {
    Ok,
    BadBlock,    // a block CRC failed (bad_block says which, from 0)
    BadTable,    // "Bad table"
    CodeTooLong, // "internal error make_table"
    EndOfInput,  // a code needed more than the payload and the one byte after it
};

using MemberSink = void (*)(void* context, const uint8_t* data, size_t size);

MemberExpand expand_member(const uint8_t* stored, size_t stored_size, uint32_t expanded_size, MemberSink sink,
                           void* context, size_t* bad_block = nullptr);
