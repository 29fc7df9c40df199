/*
 * Makes the codec forget its cached buffers, so a fresh run allocates anew.
 */
#include "engine/codec_state.h"

#include "engine/crc.h"
#include "engine/library_record.h"
#include "engine/press.h"

void reset_codec_state() {
    press_forget();
    updcrc_forget();
    h_read_forget();
}
