// redlib create [-s | -c] LIB.RED FILE...   build a library (each member stored or compressed,
//                                           whichever is smaller; -s stores all, -c compresses all)
// redlib list LIB.RED                       names, sizes, methods, dates and CRCs
// redlib test LIB.RED                       every header, block and member CRC
// redlib extract LIB.RED DIR                the members into DIR
// LIB.RED may also be a combined installation file: its appended library is used.
#include "redlib.h"

#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: redlib create [-s | -c] LIB.RED FILE...\n"
                         "       redlib list LIB.RED\n"
                         "       redlib test LIB.RED\n"
                         "       redlib extract LIB.RED DIR\n"
                         "LIB.RED may be a combined installation file; its appended library is read.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "create") {
        redlib::Choice choice = redlib::Choice::Smaller;
        int i = 2;
        for (; i < argc && argv[i][0] == '-'; ++i) {
            if (std::strcmp(argv[i], "-s") == 0)
                choice = redlib::Choice::Store;
            else if (std::strcmp(argv[i], "-c") == 0)
                choice = redlib::Choice::Compress;
            else
                return usage();
        }
        if (argc - i < 2) return usage();
        return redlib::create(argv[i], std::vector<std::string>(argv + i + 1, argv + argc), choice);
    }
    if (command == "list" && argc == 3) return redlib::list(argv[2]);
    if (command == "test" && argc == 3) return redlib::test(argv[2]);
    if (command == "extract" && argc == 4) return redlib::extract(argv[2], argv[3]);
    return usage();
}
