// The critical-error handler (the INT 24h stand-in) and the sentences for DOS errors.
#pragma once

#include <cstdint>

// Records the error and answers "fail", so that the DOS call returns 83. Never prompts.
uint8_t critical_error_handler(uint16_t status_word, uint16_t error_code, const void* device_header);

// The sentence for the recorded error, or null; flags of the row used through flags (may be null).
// Reading clears the recorded DOS and critical error.
const char* last_error_text(uint16_t* flags);

// The run-time library's own error number (0 for none). last_error_text falls back on its message when
// no DOS error is recorded, and leaves it standing.
void set_library_error(int number);
