/*
 * Translates between the 41 raw bytes of a record header and a LibraryRecord, building numbers
 * from single bytes so that neither alignment nor the machine's byte order matters. Decoding
 * checks nothing, so unknown bytes go through check_record_header first. The encoder computes the
 * CRC last, over the finished fields.
 */
#include "codec/library_record.h"

#include "codec/crc.h"

#include <cstring>

namespace {

inline uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t get32(const uint8_t* p) {
    // The top byte is widened before its shift, since 80h or more shifted by 24 does not fit an
    // int; 78 56 34 12 gives 12345678h.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
    put16(p, static_cast<uint16_t>(v));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}

} // namespace

RecordCheck check_record_header(const uint8_t* raw) {
    if (raw[0] != 'R' || raw[1] != 'R' || raw[3] != kRecordHeaderSize) return RecordCheck::NotAHeader;
    if (raw[2] != kRecordMember) return RecordCheck::UnknownType;
    if (crc16_update(kCrcStart, raw + 2, kRecordHeaderSize - 2) != 0) return RecordCheck::BadCrc;
    return RecordCheck::Ok;
}

void decode_record_header(const uint8_t* raw, LibraryRecord& out) {
    out.type = raw[2];
    out.header_length = raw[3];
    out.time = get16(raw + 4);
    out.date = get16(raw + 6);
    out.stored_size = get32(raw + 8);
    out.expanded_size = get32(raw + 12);
    out.stored_crc = get16(raw + 16);
    out.crc = get16(raw + 18);
    out.part = get16(raw + 20);
    out.part_flags = get16(raw + 22);
    out.method = get16(raw + 24);
    // The name fills bytes 26 to 38, right up to the CRC, and has no zero of its own when all 13
    // are used.
    std::memcpy(out.name, raw + 26, 13);
    out.name[13] = '\0';
}

void encode_record_header(const LibraryRecord& r, uint8_t* raw) {
    std::memset(raw, 0, kRecordHeaderSize);
    raw[0] = raw[1] = 'R';
    raw[2] = r.type;
    raw[3] = static_cast<uint8_t>(kRecordHeaderSize);
    put16(raw + 4, r.time);
    put16(raw + 6, r.date);
    put32(raw + 8, r.stored_size);
    put32(raw + 12, r.expanded_size);
    put16(raw + 16, r.stored_crc);
    put16(raw + 18, r.crc);
    put16(raw + 20, r.part);
    put16(raw + 22, r.part_flags);
    put16(raw + 24, r.method);
    std::memcpy(raw + 26, r.name, strnlen(r.name, 13));
    // 37 bytes from byte 2 end just before the CRC's own place; the check runs over 39 and so
    // takes the CRC in.
    const uint16_t crc = crc16_update(kCrcStart, raw + 2, 37);
    raw[39] = static_cast<uint8_t>(crc >> 8);
    raw[40] = static_cast<uint8_t>(crc);
}
