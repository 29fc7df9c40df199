// The environment of the process as the run-time library keeps it: "NAME=value" strings in order.
// Names are compared exactly, as the library's getenv does.
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"

#include <cstring>

namespace {

using Environment = std::vector<std::unique_ptr<std::string>>;

// The entry whose name is exactly name (length len), or end().
Environment::iterator find_entry(Environment& env, const char* name, size_t len) {
    for (auto it = env.begin(); it != env.end(); ++it) {
        const std::string& e = **it;
        if (e.size() > len && e[len] == '=' && e.compare(0, len, name, len) == 0) return it;
    }
    return env.end();
}

} // namespace

const char* dos_getenv(const char* name) {
    if (!name || !*name) return nullptr;
    auto& env = dos_state().environment;
    size_t len = std::strlen(name);
    auto it = find_entry(env, name, len);
    return it == env.end() ? nullptr : (*it)->c_str() + len + 1;
}

// "NAME=value" sets or replaces; "NAME=" removes the variable.
int dos_putenv(const char* entry) {
    if (!entry) return -1;
    const char* eq = std::strchr(entry, '=');
    if (!eq || eq == entry) return -1;
    DosState& s = dos_state();
    size_t len = static_cast<size_t>(eq - entry);
    auto it = find_entry(s.environment, entry, len);
    if (it != s.environment.end()) {
        s.retired_environment.push_back(std::move(*it));
        if (eq[1] == 0) {
            s.environment.erase(it);
            return 0;
        }
        *it = std::make_unique<std::string>(entry);
        return 0;
    }
    if (eq[1] != 0) s.environment.push_back(std::make_unique<std::string>(entry));
    return 0;
}

size_t dos_env_count() {
    return dos_state().environment.size();
}

const char* dos_env_entry(size_t index) {
    auto& env = dos_state().environment;
    return index < env.size() ? env[index]->c_str() : nullptr;
}
