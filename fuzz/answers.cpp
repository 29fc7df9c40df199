// The answers file reader on any text: it takes the answers or names what is wrong, and nothing in the
// text can abort it.
#include "platform/machine/answers_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!answers_load_text(text, "fuzz.toml", error) && error.empty()) __builtin_trap();
    return 0;
}
