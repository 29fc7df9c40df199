/*
 * Prints the two plain-text answers, the help and the one-line version, and then ends the process
 * with status 0. Both functions follow the same path: write to standard output, then call
 * end_process, so neither returns to its caller. The version line comes from version_text, so the
 * numbers are kept in one place. Nothing here reads settings or arguments.
 */
#include "driver/usage.h"

#include "driver/version.h"
#include "runtime/exit_hooks.h"

#include <cstdio>

void show_usage() {
    // The adjacent literals join into one string, and fputs writes it unchanged: a percent sign
    // would need no doubling, and no newline is added, so every line carries its own.
    std::fputs(
        "Usage: SETUP.EXE [OPTION...] [-v | -l | -r | BW80 | BW | MONO]\n"
        "Runs the installation script joined to this program; pakvero alone finds none.\n"
        "\n"
        "Switches (only the first argument is looked at; a lone one may be a video word):\n"
        "  -v, /v              print the version banner and stop\n"
        "  -l, /l              keep the copy buffer small, for machines with little memory\n"
        "  -r, /r              accepted; changes nothing\n"
        "  BW80, BW, MONO      the screen mode to use\n"
        "\n"
        "Options:\n"
        "  --help              print this text and stop\n"
        "  --version           print the version and stop\n"
        "  --dry-run           run the whole dialog but write nothing on any drive and start no\n"
        "                      program (its exit code is taken as 0), then print and record the plan:\n"
        "                      files, directories, start-up file changes, programs, room per drive;\n"
        "                      with --uninstall: say what would be undone, change nothing\n"
        "  --strict-answers    an answer that names an item no question offers ends the run (status 3)\n"
        "  --uninstall LOG     undo the installation that the run record LOG describes (with --dry-run:\n"
        "                      show what would be undone)\n"
        "\n"
        "Settings (environment variables):\n"
        "  PAKVERO_MACHINE=FILE        the machine profile (TOML): DOS, memory, video, drives, ...\n"
        "  PAKVERO_DRIVES=MAP          the drive map, e.g. C=/srv/dos/c,A=:removable:nodisk\n"
        "  PAKVERO_KEYS=KEYS|@FILE     a key script: the questions are answered without a terminal\n"
        "  PAKVERO_SCREEN=FILE         the screen text at every key wait and at the end\n"
        "  PAKVERO_ANSWERS=FILE        answers by question (TOML)\n"
        "  PAKVERO_STRICT_ANSWERS=1    as --strict-answers\n"
        "  PAKVERO_RECORD=FILE         write the answers given in the answers file's form\n"
        "  PAKVERO_LOG=FILE            the record of the run, one JSON object a line\n"
        "  PAKVERO_DRY_RUN=1           as --dry-run\n"
        "  PAKVERO_CHECK=FILE          check the script instead of running it (bindler sets it)\n"
        "\n"
        "Exit status: 0 done or ended by the user, 1 failed, 2 a settings file refused, 3 a question\n"
        "left unanswered, 4 the PC restarted, 255 @Exit; a code the script set replaces 0.\n",
        stdout);
    // The function is declared [[noreturn]], so control must not come back from this call; falling
    // off the end would be undefined behaviour.
    end_process(0);
}

// version_text returns its text without a line end, so the newline is added here; the output is
// "PAKVERO 3.30.05" on a line of its own.
void show_short_version() {
    std::printf("%s\n", version_text());
    end_process(0);
}
