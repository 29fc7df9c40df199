#include "codec/bitreader.h"

void bits_start(BitReader& r, ByteSource source, uint32_t budget) {
    r = BitReader{};
    r.source = source;
    r.budget = budget;
    bits_fill(r, 16);
}

void bits_fill(BitReader& r, int need) {
    while (r.avail < need) {
        // Eight bytes already in hand: take as many whole bytes as fit in 63 bits. The bits below the taken
        // ones are the stream's own next bits, so putting them in again later changes nothing.
        if (r.end - r.next >= 8 && r.budget >= 8) {
            int take = (63 - r.avail) >> 3;
            r.bits |= load_be64(r.next) >> r.avail;
            r.next += take;
            r.budget -= take;
            r.avail += take * 8;
            continue;
        }
        uint8_t byte = 0;
        bool taken = false;
        if (r.budget > 0) {
            --r.budget;
            if (r.next == r.end && !r.dry) {
                const uint8_t* data = nullptr;
                size_t size = 0;
                if (r.source.pull && r.source.pull(r.source.context, &data, &size) && size > 0) {
                    r.next = data;
                    r.end = data + size;
                } else {
                    r.dry = true;
                }
            }
            if (r.next != r.end) {
                byte = *r.next++;
                taken = true;
            }
        }
        // Past a spent budget the zero bytes are the stream's own, unless the source had run dry first.
        if (!taken && r.dry) r.spare += 8;
        r.bits |= static_cast<uint64_t>(byte) << (56 - r.avail);
        r.avail += 8;
    }
}
