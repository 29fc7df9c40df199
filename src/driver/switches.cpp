#include "driver/switches.h"

#include <cctype>

namespace {

bool same_switch(const char* arg, char letter) {
    return (arg[0] == '-' || arg[0] == '/') && std::tolower(static_cast<unsigned char>(arg[1])) == letter &&
           arg[2] == '\0';
}

} // namespace

Switches read_switches(int argc, char** argv) {
    Switches s{false, false, nullptr};
    if (argc >= 2) {
        const char* first = argv[1];
        if (same_switch(first, 'v')) s.version = true;
        if (same_switch(first, 'l')) s.low_memory = true;
        // -r is accepted and changes nothing; anything else is ignored without a word.
    }
    if (argc == 2) s.video_word = argv[1];
    return s;
}
