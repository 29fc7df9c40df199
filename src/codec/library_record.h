// One "RR" record of a library: a fixed 41-byte header, then the member's data (stored or compressed).
// Little-endian, except the header CRC, which is stored high byte first so that the CRC of header bytes
// 2 to 40 comes out 0.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kRecordHeaderSize = 41;
constexpr uint8_t kRecordMember = 1; // the one record type
constexpr uint16_t kMethodStored = 1, kMethodStoredToo = 9, kMethodCompressed = 11;
constexpr uint16_t kPartEndsMember = 0x0001; // part_flags bit 0

struct LibraryRecord {
    uint8_t type = 0;
    uint8_t header_length = 0;
    uint16_t time = 0; // DOS packed
    uint16_t date = 0; // DOS packed
    uint32_t stored_size = 0;
    uint32_t expanded_size = 0;
    uint16_t stored_crc = 0; // of the data as stored; FFFFh when not given
    uint16_t crc = 0;        // of the installed file
    uint16_t part = 0;
    uint16_t part_flags = 0;
    uint16_t method = 0;
    char name[14] = {}; // at most 13 characters and a zero
};

enum class RecordCheck : uint8_t {
    Ok,
    NotAHeader,  // no "RR", or a header length other than 41
    UnknownType, // a type other than 1
    BadCrc,
};

// What h_read checks, on 41 raw bytes, in its order: magic and length, type, CRC.
RecordCheck check_record_header(const uint8_t* raw);

// The fields of 41 raw bytes (name cut to 13 characters and ended with a zero).
void decode_record_header(const uint8_t* raw, LibraryRecord& out);

// The 41 bytes of a record header, with "RR", the length 41 and the header CRC filled in.
void encode_record_header(const LibraryRecord& record, uint8_t* raw);
