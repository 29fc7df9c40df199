// The emulator hand-off: a scratch folder with the run's files, the emulator started on them with the
// drive map mounted (folders and disk images), its end awaited, the program's exit code read back and
// the folder removed.
#include "platform/shell/emulator.h"

#include "platform/dos/dos_state.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/handle_table.h"
#include "platform/drives/drive.h"
#include "platform/drives/fat_image.h"
#include "platform/machine/machine.h"
#include "platform/shell/emulator_conf.h"
#include "platform/shell/host_start.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

extern char** environ;

namespace {

// Two lines, each within the screen's width.
const char* const kNotConfigured =
    "This is a DOS program, and no emulator is configured to run it:\n"
    "name one in the machine profile, for example [emulator] program = \"dosbox\"";

// Why a drive on a disk image cannot be mounted in the emulator, "" when it can: a floppy image
// whole, or a hard-disk image whose first partition is the drive's (the one the emulator takes). A
// file open on the drive would not see what the emulator writes there.
std::string image_mount(uint8_t index, ImageDrive& drive, EmulatorMount& m) {
    for (const auto& file : dos_state().handles)
        if (file && file->device == DeviceKind::None && file->drive == index)
            return "files are open on its disk image";
    const std::string& image = drive.profile().image_file;
    std::error_code error;
    uint64_t size = std::filesystem::file_size(image, error);
    if (error) return error.message();
    uint64_t start = drive.volume_start();
    if (start == 0) {
        if (size > 2949120) return "the emulator takes a disk image without partitions only up to 2.88 MB";
    } else {
        unsigned char entry[16] = {};
        std::ifstream in(image, std::ios::binary);
        in.seekg(446);
        in.read(reinterpret_cast<char*>(entry), sizeof entry);
        uint64_t first = entry[8] | entry[9] << 8 | entry[10] << 16 | static_cast<uint64_t>(entry[11]) << 24;
        if (!in || first * 512 != start)
            return "the emulator mounts only the first partition of a disk image";
        m.cylinders = emulator_cylinders(size);
    }
    m.image = image;
    return "";
}

// The drives the emulator mounts: every drive of the map with a disk in it, on its host folder or its
// disk image; why each other drive cannot be mounted.
std::vector<EmulatorMount> drive_mounts(char& scratch, std::array<std::string, 26>& refused) {
    std::vector<EmulatorMount> mounts;
    DosState& s = dos_state();
    scratch = 0;
    for (uint8_t i = 0; i < 26; ++i) {
        Drive* drive = s.drives[i].get();
        char letter = static_cast<char>('A' + i);
        if (!drive) {
            if (letter >= 'D' && letter < 'Z') scratch = letter; // the last free one below Z:
            continue;
        }
        EmulatorMount m{letter, "", drive->profile().kind, "", 0};
        // The emulator mounts no folder and no image read-only but a CD-ROM's.
        bool protect = drive->profile().read_only || drive->profile().write_protected;
        if (drive->profile().no_disk) {
            refused[i] = "it has no disk";
        } else if (auto* image = dynamic_cast<ImageDrive*>(drive)) {
            refused[i] =
                protect ? "the emulator would write on its write-protected image" : image_mount(i, *image, m);
            if (refused[i].empty()) mounts.push_back(m);
        } else if (!(m.host_dir = drive->host_path("\\")).empty()) {
            if (protect) m.kind = DriveKind::CdRom;
            mounts.push_back(m);
        }
    }
    return mounts;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* const kEmulatorLog = "emulator.log";

// The last line the emulator wrote that says something: why it ended, when it failed.
std::string last_line(const std::string& log) {
    size_t end = log.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    size_t start = log.find_last_of("\r\n", end) + 1; // npos + 1 is the log's start
    return log.substr(start, end + 1 - start);
}

// The host environment, headless when there is no display to show the emulator's window in.
std::vector<std::string> host_environment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.push_back(*e);
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!display) {
        if (!std::getenv("SDL_VIDEODRIVER")) env.push_back("SDL_VIDEODRIVER=dummy");
        if (!std::getenv("SDL_AUDIODRIVER")) env.push_back("SDL_AUDIODRIVER=dummy");
    }
    return env;
}

// Whether the emulator's program can be started: a path to a file the host may run, or a name found
// so on the host's PATH.
bool runnable(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts the emulator in the scratch folder, its output kept in a log there, and waits for it. False
// with the message when it could not be started or was ended by the quit key or its time limit.
bool run_emulator(const std::string& dir, const std::string& conf, bool terminal_given,
                  std::string& message) {
    const EmulatorProfile& e = machine().emulator;
    if (!runnable(e.program)) {
        message = "The emulator \"" + e.program + "\" cannot be started: " +
                  (e.program.find('/') != std::string::npos ? "no program there" : "not found on PATH");
        return false;
    }
    HostStart start;
    start.file = e.program;
    start.args = {e.program};
    start.args.insert(start.args.end(), e.args.begin(), e.args.end());
    start.args.push_back("-conf");
    start.args.push_back(conf);
    start.dir = dir;
    start.env = host_environment();
    start.terminal_given = terminal_given;
    // Nothing answers a program that waits for a key when no one sits at the emulator.
    start.time_limit_ms = e.time_limit * 1000;
    int log = open((dir + "/" + kEmulatorLog).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    start.output = start.errors = log;
    // Watched here too, so that the quit key is still known once the start has ended.
    host_quit_watch(true);
    host_start(start);
    bool quit = host_quit_seen();
    host_quit_watch(false);
    if (log >= 0) close(log);
    if (quit) {
        message = "The DOS program was ended by the break key";
        return false;
    }
    if (start.timed_out) {
        message = "The DOS program was ended at the emulator's time limit of " +
                  std::to_string(e.time_limit) + " seconds";
        return false;
    }
    return true;
}

// The scratch folder, removed with everything in it when the run is over.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pakvero-emulator-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

// Only the last run's: a caller that shows it takes it.
std::string g_message;

EmulatorResult run(const EmulatorRequest& request) {
    EmulatorResult result;
    if (!emulator_configured()) {
        result.message = kNotConfigured;
        return result;
    }
    char scratch = 0;
    std::array<std::string, 26> refused;
    std::vector<EmulatorMount> mounts = drive_mounts(scratch, refused);
    if (!scratch) {
        result.message = "The emulator needs a free drive letter between D: and Y: for its scratch drive";
        return result;
    }
    for (char letter : {request.drive, request.program.empty() ? '?' : request.program[0]}) {
        bool mounted = false;
        for (const EmulatorMount& m : mounts) mounted = mounted || m.letter == letter;
        if (!mounted) {
            result.message = std::string("Drive ") + letter + ": cannot be mounted in the emulator";
            if (letter >= 'A' && letter <= 'Z' && !refused[letter - 'A'].empty())
                result.message += ": " + refused[letter - 'A'];
            return result;
        }
    }
    ScratchDir dir;
    if (dir.path.empty()) {
        result.message =
            "The emulator's scratch folder could not be made: " + std::string(std::strerror(errno));
        return result;
    }
    EmulatorFiles files;
    if (!emulator_files(request, mounts, scratch, dir.path, files, result.message)) return result;
    std::string conf = dir.path + "/pakvero.conf";
    bool written = write_file(conf, files.conf) && write_file(dir.path + "/" + kEmulatorBatch, files.batch) &&
                   (!request.input_given || write_file(dir.path + "/" + kEmulatorInput, request.input));
    if (!written) {
        result.message = "The emulator's files could not be written in " + dir.path;
        return result;
    }
    bool ran = run_emulator(dir.path, conf, request.terminal_given, result.message);
    // What the emulator wrote on an image is read afresh, not from what the drive had read before.
    for (const EmulatorMount& m : mounts)
        if (!m.image.empty()) drive_reread_image(static_cast<uint8_t>(m.letter - 'A'));
    if (!ran) return result;
    result.exit_code = emulator_exit_code(read_file(dir.path + "/" + kEmulatorCode));
    if (result.exit_code < 0) {
        result.message = "The emulator ended without the DOS program's exit code";
        std::string last = last_line(read_file(dir.path + "/" + kEmulatorLog));
        if (!last.empty()) result.message += " (it said: " + last + ")";
        return result;
    }
    if (request.output_wanted) result.output = read_file(dir.path + "/" + kEmulatorOutput);
    result.started = true;
    return result;
}

} // namespace

bool emulator_configured() {
    return !machine().emulator.program.empty();
}

EmulatorRequest emulator_request(const std::string& program, const std::string& tail) {
    EmulatorRequest request;
    request.program = program;
    request.tail = tail;
    for (size_t i = 0; i < dos_env_count(); ++i) request.environment.push_back(dos_env_entry(i));
    request.drive = static_cast<char>('A' + dos_get_drive());
    char cwd[64] = {};
    dos_getcwd(0, cwd);
    request.directory = std::string("\\") + cwd;
    return request;
}

EmulatorResult emulator_run(const EmulatorRequest& request) {
    EmulatorResult result = run(request);
    g_message = result.started ? "" : result.message;
    return result;
}

std::string emulator_take_message() {
    std::string message;
    message.swap(g_message);
    return message;
}
