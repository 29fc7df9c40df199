// The emulator's configuration and the run's batch file. The emulator's command interpreter reads
// every line of them: redirection, pipes and % take their DOS meaning there, and a line break would
// start a command of its own (one that could mount any host folder), so what cannot be carried
// faithfully is refused rather than passed on.
#include "platform/shell/emulator_conf.h"

#include <cstdlib>

namespace {

bool has_control(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20) return true;
    return false;
}

// A % reaches the program as written only doubled.
std::string doubled(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

bool has_any(const std::string& text, const char* chars) {
    return text.find_first_of(chars) != std::string::npos;
}

std::string mount_line(const EmulatorMount& m) {
    if (!m.image.empty() && m.cylinders)
        return std::string("IMGMOUNT ") + m.letter + " \"" + m.image + "\" -size 512,63,16," +
               std::to_string(m.cylinders) + " -t hdd -fs fat";
    if (!m.image.empty()) return std::string("IMGMOUNT ") + m.letter + " \"" + m.image + "\" -t floppy";
    std::string line = std::string("MOUNT ") + m.letter + " \"" + m.host_dir + "\"";
    if (m.kind == DriveKind::Removable) line += " -t floppy";
    if (m.kind == DriveKind::CdRom) line += " -t cdrom";
    return line;
}

// The emulator's own COMSPEC stays: its interpreter is the only one that can run in it. The other
// variables it sets itself go when the DOS environment lacks them.
void environment_lines(const std::vector<std::string>& environment, std::vector<std::string>& lines) {
    bool has_path = false, has_blaster = false;
    std::vector<std::string> sets;
    for (const std::string& entry : environment) {
        std::string name = entry.substr(0, entry.find('='));
        if (name == "COMSPEC") continue;
        has_path = has_path || name == "PATH";
        has_blaster = has_blaster || name == "BLASTER";
        sets.push_back("SET " + entry);
    }
    if (!has_blaster) lines.push_back("SET BLASTER=");
    lines.insert(lines.end(), sets.begin(), sets.end());
    if (!has_path) lines.push_back("SET PATH=");
}

// One line per code: IF ERRORLEVEL n holds for every code of n and above, so the ladder goes down
// from 255 and the first line that holds jumps to the code's own line.
void exit_code_lines(char scratch, std::vector<std::string>& lines) {
    for (int n = 255; n >= 0; --n)
        lines.push_back("IF ERRORLEVEL " + std::to_string(n) + " GOTO C" + std::to_string(n));
    lines.push_back("GOTO END");
    for (int n = 255; n >= 0; --n) {
        lines.push_back(":C" + std::to_string(n));
        lines.push_back("ECHO " + std::to_string(n) + ">" + scratch + ":\\" + kEmulatorCode);
        lines.push_back("GOTO END");
    }
    lines.push_back(":END");
}

} // namespace

bool emulator_files(const EmulatorRequest& request, const std::vector<EmulatorMount>& mounts, char scratch,
                    const std::string& scratch_dir, EmulatorFiles& files, std::string& message) {
    for (const std::string& entry : request.environment)
        if (has_control(entry) || has_any(entry, "%<>|")) {
            message = "The emulator cannot be given the DOS environment variable " +
                      entry.substr(0, entry.find('=')) + ": it holds %, <, >, | or a control character";
            return false;
        }
    if (has_control(request.tail) || has_any(request.tail, "<>|")) {
        message = "The emulator cannot be given the command tail \"" + request.tail +
                  "\": it holds <, >, | or a control character";
        return false;
    }
    std::vector<EmulatorMount> all = mounts;
    all.push_back({scratch, scratch_dir, DriveKind::Fixed, "", 0});
    for (const EmulatorMount& m : all)
        if (has_control(m.host_dir + m.image) || has_any(m.host_dir + m.image, "\"%")) {
            message = std::string("Drive ") + m.letter +
                      ": cannot be mounted in the emulator: the name of its folder or image " +
                      "holds \", % or a control character";
            return false;
        }

    files.conf = "[autoexec]\n@ECHO OFF\n";
    for (const EmulatorMount& m : all) files.conf += mount_line(m) + "\n";
    // Without CALL a batch file started here would never come back to the EXIT.
    files.conf += std::string("CALL ") + scratch + ":\\" + kEmulatorBatch + "\nEXIT\n";

    std::vector<std::string> lines = {"@ECHO OFF"};
    environment_lines(request.environment, lines);
    lines.push_back(std::string(1, request.drive) + ":");
    lines.push_back("CD " + (request.directory.empty() ? std::string("\\") : doubled(request.directory)));
    std::string tail = doubled(request.tail);
    if (!tail.empty() && tail[0] != ' ' && tail[0] != '\t') tail = " " + tail;
    std::string on_scratch = std::string(1, scratch) + ":\\";
    if (request.input_given) tail += " <" + on_scratch + kEmulatorInput;
    if (request.output_wanted) tail += " >" + on_scratch + kEmulatorOutput;
    lines.push_back(doubled(request.program) + tail);
    exit_code_lines(scratch, lines);
    files.batch.clear();
    for (const std::string& line : lines) files.batch += line + "\r\n";
    return true;
}

uint32_t emulator_cylinders(uint64_t image_bytes) {
    const uint64_t cylinder = 512 * 63 * 16;
    return static_cast<uint32_t>((image_bytes + cylinder - 1) / cylinder);
}

int emulator_exit_code(const std::string& text) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos) return -1;
    char* end = nullptr;
    long n = std::strtol(text.c_str() + at, &end, 10);
    if (end == text.c_str() + at || n < 0 || n > 255) return -1;
    return static_cast<int>(n);
}
