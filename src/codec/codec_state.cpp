/*
 * Makes the codec modules forget what they kept between runs.
 */
#include "codec/codec_state.h"

#include "codec/crc.h"
#include "codec/library_record.h"
#include "codec/press.h"

void reset_codec_state() {
    press_forget();
    updcrc_forget();
    h_read_forget();
}
