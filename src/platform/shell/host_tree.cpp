// Ending a hung program together with everything it started.
#include "platform/shell/host_tree.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Children are listed per thread.
std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> out;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream list(task.path() / "children");
        long child = 0;
        while (list >> child) out.push_back(static_cast<pid_t>(child));
    }
    return out;
}

} // namespace

void kill_process_tree(pid_t pid) {
    if (pid <= 0) return;
    // Stopped first, so that it starts no new child while its children are being found.
    kill(pid, SIGSTOP);
    for (pid_t child : children_of(pid)) kill_process_tree(child);
    kill(pid, SIGKILL);
}
