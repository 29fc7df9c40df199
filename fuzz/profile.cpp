// The machine profile reader on any text: it accepts the profile or names what is wrong, and nothing
// in the text can abort it, in the TOML parser or in the checks of each key.
#include "platform/machine/machine_load.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    MachineProfile profile;
    LoadNotes notes;
    std::string error;
    // Drive folders are looked for in a directory that has none, so nothing on the host is named.
    if (!machine_parse_toml(text.c_str(), "fuzz.toml", "/nonexistent-pakvero-fuzz", profile, notes, error) &&
        error.empty())
        __builtin_trap();
    return 0;
}
