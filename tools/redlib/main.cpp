// redlib create [-s | -c] LIB.RED SOURCE...  build a library
// redlib list | test LIB.RED                 its members / every header, block and member CRC
// redlib extract LIB.RED DIR                 the members into DIR
// LIB.RED may also be a combined installation file: its appended library is used.
#include "redlib.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Goes to standard output when asked for and to standard error after a usage error.
constexpr const char* kUsage =
    "usage: redlib create [-s | -c] LIB.RED SOURCE...\n"
    "       redlib list LIB.RED\n"
    "       redlib test LIB.RED\n"
    "       redlib extract LIB.RED DIR\n"
    "\n"
    "Builds, lists, tests and extracts the installer's libraries. LIB.RED may also be a combined\n"
    "installation file made by bindler: its appended library is read.\n"
    "\n"
    "  create    builds LIB.RED from the sources: a file (stored under its own name), a directory (its\n"
    "            files, recursively, under their own names) or NAME=PATH (the file PATH stored as NAME,\n"
    "            so that two files of one name from different folders can go into one library). Every\n"
    "            name must be a DOS name: 1 to 8 characters, a period and up to 3 more.\n"
    "  -s        create: store every member as it is\n"
    "  -c        create: compress every member (-lh5-); without -s or -c each takes the smaller form\n"
    "  list      names, sizes, methods, dates and CRCs of the members\n"
    "  test      checks every record header, block CRC and member CRC; exit 1 when one fails\n"
    "  extract   writes the members into DIR with their dates, after checking each\n"
    "  -h, --help  this text\n"
    "  --version   the version of redlib\n"
    "\n"
    "Progress is shown only when the standard error stream is a terminal.\n";

// Exit code 2 marks a wrong command line, apart from the 1 that create returns when the work
// itself fails.
int usage_error(const std::string& what) {
    std::fprintf(stderr, "redlib: %s\n%s", what.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The whole line is searched before any command runs, so "create LIB.RED A.TXT -h" prints the
    // help and builds nothing. Whichever of these options comes first wins.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("redlib %s\n", PAKVERO_VERSION);
            return 0;
        }
    }
    if (argc < 2) return usage_error("a command is needed: create, list, test or extract");
    const std::string command = argv[1];
    if (command == "create") {
        redlib::Choice choice = redlib::Choice::Smaller;
        int i = 2;
        // Options count only before the library's name; a later argument that begins with a dash
        // is taken as a source. When both are given the last one wins, so "-s -c" compresses.
        for (; i < argc && argv[i][0] == '-'; ++i) {
            if (std::strcmp(argv[i], "-s") == 0)
                choice = redlib::Choice::Store;
            else if (std::strcmp(argv[i], "-c") == 0)
                choice = redlib::Choice::Compress;
            else
                return usage_error(std::string("unknown option ") + argv[i]);
        }
        // i now stands at the library. For "create -s LIB.RED A.TXT" argc is 5 and i is 3, which
        // leaves the two arguments needed.
        if (argc - i < 2) return usage_error("create needs the library and at least one source");
        // The sources keep their order from the command line, which becomes the order of the
        // members.
        return redlib::create(argv[i], std::vector<std::string>(argv + i + 1, argv + argc), choice);
    }
    // The other commands take no options. This runs before the command is recognised, so a bad
    // option is reported ahead of an unknown command; a single dash passes as a name.
    for (int i = 2; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1]) return usage_error(std::string("unknown option ") + argv[i]);
    if (command == "list" || command == "test") {
        // The count includes the program and the command, so 3 means exactly one library.
        if (argc != 3) return usage_error(command + " needs the library, and only that");
        return command == "list" ? redlib::list(argv[2]) : redlib::test(argv[2]);
    }
    if (command == "extract") {
        if (argc != 4) return usage_error("extract needs the library and the directory");
        return redlib::extract(argv[2], argv[3]);
    }
    return usage_error("unknown command " + command);
}
