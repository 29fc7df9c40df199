// The codec's and the library reader's program-wide records, in one place for tests that start a run
// afresh: the engine's buffers, the CRC table's block and h_read's buffer. Releasing the blocks is the
// allocator's business (EMemFreeAll), done before this.
#pragma once

void reset_codec_state();
