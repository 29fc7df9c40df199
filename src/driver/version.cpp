/*
 * Builds the program's version text and prints the long banner. Three constants feed both forms,
 * so a new release number changes them together. The banner also lists the build macros, collected
 * into one string by the preprocessor, and then ends the process with status 0, while version_text
 * simply returns to its caller.
 */
#include "driver/version.h"

#include "runtime/exit_hooks.h"

#include <cstdio>

namespace {

// Minor and release are printed with %2.2d, at least two digits: release 5 appears as 05, giving
// 3.30.05.
constexpr int kMajor = 3, kMinor = 30, kRelease = 5;

// The switches this build was made with, in the banner's order.
constexpr const char kBuildSwitches[] = ""
#ifdef ABSORB
                                        "ABSORB "
#endif
#ifdef BETA
                                        "BETA "
#endif
#ifdef FLASHING
                                        "FLASHING "
#endif
#ifdef FREE
                                        "FREE "
#endif
#ifdef MAX_OPTIONS
                                        "MAX_OPTIONS "
#endif
#ifdef NDEBUG
                                        "NDEBUG "
#endif
#ifdef NO_BANNER
                                        "NO_BANNER "
#endif
#ifdef VXM_STRICT
                                        "VXM_STRICT "
#endif
#ifdef ENABLE_MODIFY_SYS
                                        "ENABLE_MODIFY_SYS "
#endif
    ;

} // namespace

const char* version_text() {
    // Static, so the pointer stays valid after the return; each call rewrites the same buffer, and
    // callers must not free it. The present text takes 16 of the 32 bytes with its terminator, and
    // snprintf would cut a longer one.
    static char text[32];
    std::snprintf(text, sizeof text, "PAKVERO %d.%2.2d.%2.2d", kMajor, kMinor, kRelease);
    return text;
}

void show_version() {
    std::printf("PAKVERO Ver %d.%2.2d.%2.2d  A product of the PAKVERO developers\n", kMajor, kMinor,
                kRelease);
    std::printf("Script-driven installation for DOS software.\n");
    std::printf("Copyright (c) the PAKVERO developers.\n");
    std::printf("All rights reserved.\n");
    // The compiler's own date and time of this file.
    std::printf("Version Created:   %s  %s\n", __DATE__, __TIME__);
    std::printf("       Switches:\n");
    // Each switch name brings its own trailing space. With none defined the string is empty, and
    // the newline that opens the next printf still ends the line.
    std::printf("%s", kBuildSwitches);
    std::printf("\nBuilt as C++20 for the virtual PC.\n");
    // The main module's revision-control keywords, their colons in one column.
    std::printf("      $Workfile: RUN.CPP $\n");
    // Fixed text like its neighbours: only the date and time line above follows the build.
    std::printf("       $Archive: P:/PAKVERO/DRIVER/RUN.CPV $\n");
    std::printf("      $Revision: 1.19 $\n");
    std::printf("          $Date: 08 Apr 1995 09:57:00 $\n");
    std::printf("       $Modtime: 08 Apr 1995 09:54:46 $\n");
    std::printf("Questions and reports go to the PAKVERO developers.\n");
    std::printf("Thank you for installing with PAKVERO.\n");
    end_process(0);
}
