// Running the built tools from the tests: a scratch directory and a command's status and output.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tooltest {

// Owns one temporary directory for the life of the object, so the files of a test go with it when
// it leaves scope. A copy would share the directory and remove it as well, so pass it by
// reference.
struct Scratch {
    std::string dir;
    Scratch() {
        // mkdtemp writes the unique name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/pakvero-tools-XXXXXX";
        dir = mkdtemp(name);
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
};

struct Result {
    // Stays -1 when the command could not be started, so it never equals a real exit code, which
    // lies between 0 and 255.
    int status = -1;
    std::string output; // standard output and error together
};

inline Result run(const std::string& command) {
    Result r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
    const int status = pclose(p);
    // pclose gives a wait status, not an exit code: a command that exits with 3 gives 0x300 here,
    // and WEXITSTATUS takes the 3 out of it.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The project block the check's tests begin their scripts with: lines 1 to 6.
inline constexpr const char* kCheckProject = "@DefineProject\n"
                                             "@Name = \"STARS\"\n"
                                             "@Version = \"1.0\"\n"
                                             "@OutDrive = C\n"
                                             "@Subdir = \"\\\\STARS\"\n"
                                             "@EndProject\n";

inline std::string tool(const char* name) {
    return std::string(PAKVERO_BINARY_DIR) + "/" + name;
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces become the end iterator. A file that cannot be opened gives an empty
    // vector, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline void write_text(const std::string& path, const std::string& text) {
    write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace tooltest
