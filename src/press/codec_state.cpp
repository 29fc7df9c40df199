// Forgetting the engine's, the CRC table's and h_read's state for a run that starts afresh.
#include "press/codec_state.h"

#include "press/h_read.h"
#include "press/press.h"
#include "press/updcrc.h"

void reset_codec_state() {
    press_forget();
    updcrc_forget();
    h_read_forget();
}
