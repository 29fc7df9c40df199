// LHA archives for the interoperability tests and the benchmarks: reading the members of level 0, 1 and
// 2 archives, and wrapping one -lh5- stream in a minimal level-0 archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lha {

// The CRC that LHA archives carry: reflected polynomial A001h, start 0.
inline uint16_t crc16_arc(const uint8_t* data, size_t size) {
    uint16_t c = 0;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : c >> 1;
    }
    return c;
}

struct Member {
    std::string method; // "-lh5-"
    size_t data_offset = 0;
    uint32_t packed = 0;
    uint32_t original = 0;
    uint16_t crc = 0; // of the original bytes (crc16_arc)
};

inline uint32_t le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The members of an archive; stops at the end mark or at anything it does not understand.
inline std::vector<Member> members(const std::vector<uint8_t>& a) {
    std::vector<Member> out;
    size_t off = 0;
    while (off + 24 <= a.size() && a[off] != 0) {
        const uint8_t* h = a.data() + off;
        Member m;
        m.method.assign(reinterpret_cast<const char*>(h + 2), 5);
        m.packed = le32(h + 7);
        m.original = le32(h + 11);
        const unsigned level = h[20];
        size_t header = 0;
        if (level == 0 || level == 1) {
            header = h[0] + 2u;
            const unsigned name_len = h[21];
            m.crc = le16(h + 22 + name_len);
            if (level == 1) { // extended headers follow the base header and count in the packed size
                size_t ext = off + header;
                unsigned next = le16(h + header - 2);
                while (next != 0 && ext + next <= a.size()) {
                    m.packed -= next;
                    ext += next;
                    next = le16(a.data() + ext - 2);
                }
                header = ext - off;
            }
        } else if (level == 2) {
            header = le16(h);
            m.crc = le16(h + 21);
        } else {
            break;
        }
        m.data_offset = off + header;
        if (m.data_offset + m.packed > a.size()) break;
        out.push_back(m);
        off = m.data_offset + m.packed;
    }
    return out;
}

// A level-0 archive holding one member.
inline std::vector<uint8_t> wrap_level0(const std::string& name, const std::string& method,
                                        const std::vector<uint8_t>& packed,
                                        const std::vector<uint8_t>& original) {
    std::vector<uint8_t> h = {0, 0};
    h.insert(h.end(), method.begin(), method.end());
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<uint32_t>(packed.size()));
    put32(static_cast<uint32_t>(original.size()));
    put32(0x20812000); // 1996-04-01 04:00:00 in DOS form
    h.push_back(0x20); // archive attribute
    h.push_back(0);    // level 0
    h.push_back(static_cast<uint8_t>(name.size()));
    h.insert(h.end(), name.begin(), name.end());
    const uint16_t crc = crc16_arc(original.data(), original.size());
    h.push_back(static_cast<uint8_t>(crc));
    h.push_back(static_cast<uint8_t>(crc >> 8));
    h[0] = static_cast<uint8_t>(h.size() - 2);
    unsigned sum = 0;
    for (size_t i = 2; i < h.size(); ++i) sum += h[i];
    h[1] = static_cast<uint8_t>(sum);
    h.insert(h.end(), packed.begin(), packed.end());
    h.push_back(0); // end of archive
    return h;
}

} // namespace lha
