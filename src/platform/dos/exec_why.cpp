// The reason a program run gave no exit code, kept until the run record takes it.
#include "platform/dos/exec_why.h"

namespace {

std::string& why() {
    static std::string reason;
    return reason;
}

} // namespace

void exec_note_why(const std::string& reason) {
    // The first cause counts: what follows comes of it.
    if (why().empty()) why() = reason;
}

std::string exec_take_why() {
    std::string reason;
    reason.swap(why());
    return reason;
}
