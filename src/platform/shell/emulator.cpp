// The emulator hand-off; without one configured, a real DOS program cannot run.
#include "platform/shell/emulator.h"

namespace {

const char* const not_configured = "This is a DOS program, and running it needs a DOS emulator: name one in "
                                   "the profile's [emulator] section (program = \"dosbox\")";

} // namespace

bool emulator_configured() {
    return false;
}

EmulatorResult emulator_run(const EmulatorRequest&) {
    EmulatorResult result;
    result.message = not_configured;
    return result;
}
