// lzh2red ARCHIVE.LZH LIBRARY.RED: puts the first -lh5- member of an LHA archive, stream unchanged,
// into a library, so that our decoder and the archive's own tools expand the very same stream.
#include "codec/crc.h"
#include "codec/lh5.h"
#include "codec/library_record.h"
#include "codec/member_blocks.h"

#include "codec/lha_archive.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lzh2red ARCHIVE.LZH LIBRARY.RED\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> archive{std::istreambuf_iterator<char>(in), {}};
    for (const lha::Member& m : lha::members(archive)) {
        if (m.method != "-lh5-") continue;
        const uint8_t* z = archive.data() + m.data_offset;
        const std::vector<uint8_t> stored = add_block_crcs(z, m.packed);
        LibraryRecord r;
        r.type = kRecordMember;
        r.stored_size = static_cast<uint32_t>(stored.size());
        r.expanded_size = m.original;
        r.stored_crc = 0xFFFF;
        r.method = kMethodCompressed;
        r.part_flags = kPartEndsMember;
        r.date = 0x2081;
        r.time = 0x2000;
        std::strcpy(r.name, "CORPUS.TAR");
        // The member CRC is of the expanded bytes, and the archive's own CRC is of another kind: the
        // stream is expanded once here to learn it.
        std::vector<uint8_t> expanded;
        if (lh5_expand(z, m.packed, m.packed, m.original, expanded) != Lh5Status::Ok) {
            std::fprintf(stderr, "lzh2red: the stream does not expand\n");
            return 1;
        }
        r.crc = crc16_update(kCrcStart, expanded.data(), expanded.size());
        uint8_t header[kRecordHeaderSize];
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        encode_record_header(r, header);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
        return out ? 0 : 1;
    }
    std::fprintf(stderr, "lzh2red: %s holds no -lh5- member\n", argv[1]);
    return 1;
}
