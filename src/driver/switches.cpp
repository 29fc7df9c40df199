#include "driver/switches.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

bool same_switch(const char* arg, char letter) {
    return (arg[0] == '-' || arg[0] == '/') && std::tolower(static_cast<unsigned char>(arg[1])) == letter &&
           arg[2] == '\0';
}

// Takes the options of our own out of the arguments; what is left is read as the DOS program read it.
// An argument that only looks like one of them ("--helpme") is left, as any unknown argument is.
std::vector<char*> take_options(int argc, char** argv, Switches& s) {
    std::vector<char*> rest;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0) {
            s.help = true;
        } else if (std::strcmp(a, "--version") == 0) {
            s.short_version = true;
        } else if (std::strcmp(a, "--dry-run") == 0) {
            s.dry_run = true;
        } else if (std::strcmp(a, "--strict-answers") == 0) {
            s.strict_answers = true;
        } else if (std::strncmp(a, "--uninstall=", 12) == 0) {
            s.uninstall = a + 12;
        } else if (std::strcmp(a, "--uninstall") == 0) {
            if (i + 1 < argc) {
                s.uninstall = argv[++i];
            } else {
                s.missing = "--uninstall";
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    return rest;
}

} // namespace

Switches read_switches(int argc, char** argv) {
    Switches s{false, false, nullptr, false, false, false, false, nullptr, nullptr};
    const std::vector<char*> rest = take_options(argc, argv, s);
    if (!rest.empty()) {
        const char* first = rest[0];
        if (same_switch(first, 'v')) s.version = true;
        if (same_switch(first, 'l')) s.low_memory = true;
        // -r is accepted and changes nothing; anything else is ignored without a word.
    }
    if (rest.size() == 1) s.video_word = rest[0];
    return s;
}
