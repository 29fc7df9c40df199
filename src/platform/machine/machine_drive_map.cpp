// PAKVERO_DRIVES: "C=/srv/dos/c,D=/media/cd:cdrom,A=:removable:nodisk". Each entry is a letter, '=', a
// host directory and options after colons: a kind (fixed, removable, cdrom, remote), nodisk, protected,
// free=BYTES, capacity=BYTES; or a disk image as FILE:image, with partition=N to choose one of a hard
// disk. The text replaces the whole drive map.
#include "platform/machine/machine.h"
#include "platform/machine/machine_load.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

std::string host_cwd() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

bool parse_bytes(const std::string& text, int64_t& out) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool parse_option(const std::string& option, DriveProfile& drive, bool& image) {
    if (machine_parse_drive_kind(option.c_str(), drive.kind)) return true;
    if (option == "image") return image = true;
    if (option.rfind("partition=", 0) == 0) {
        int64_t n = 0;
        if (!parse_bytes(option.substr(10), n) || n < 1 || n > 4) return false;
        drive.partition = static_cast<int>(n);
        return true;
    }
    if (option == "nodisk") return drive.no_disk = true;
    if (option == "protected") return drive.write_protected = true;
    if (option.rfind("free=", 0) == 0) return parse_bytes(option.substr(5), drive.free);
    if (option.rfind("capacity=", 0) == 0) return parse_bytes(option.substr(9), drive.capacity);
    return false;
}

} // namespace

bool machine_parse_drive_map(const char* text, std::array<DriveProfile, 26>& drives, std::string& error) {
    drives = {};
    std::string all(text ? text : "");
    for (const std::string& entry : split(all, ',')) {
        if (entry.empty()) continue; // tolerate "C=/x," and doubled commas
        auto refuse = [&](const std::string& what) {
            error = "PAKVERO_DRIVES: entry \"" + entry + "\": " + what;
            return false;
        };
        if (entry.size() < 2 || !std::isalpha(static_cast<unsigned char>(entry[0])) || entry[1] != '=')
            return refuse("expected LETTER=DIRECTORY[:options]");
        int index = std::toupper(static_cast<unsigned char>(entry[0])) - 'A';
        if (drives[index].present) return refuse("drive given twice");
        std::vector<std::string> parts = split(entry.substr(2), ':');
        DriveProfile drive;
        drive.present = true;
        bool image = false;
        for (size_t i = 1; i < parts.size(); ++i)
            if (!parse_option(parts[i], drive, image)) return refuse("unknown option \"" + parts[i] + "\"");
        if (drive.capacity >= 0 && drive.free > drive.capacity)
            return refuse("more free space than capacity");
        if (image) {
            if (drive.capacity >= 0 || drive.free >= 0) return refuse("an image's own size counts");
            std::string problem;
            if (!machine_resolve_image(parts[0], host_cwd(), drive.image_file, problem))
                return refuse(problem);
        } else if (drive.partition) {
            return refuse("partition= only for a drive on an image");
        } else if (parts[0].empty()) {
            if (!drive.no_disk) return refuse("no host directory (only a drive with no disk may have none)");
        } else {
            std::string problem;
            if (!machine_resolve_host_dir(parts[0], host_cwd(), drive.host_dir, problem))
                return refuse(problem);
        }
        drives[index] = drive;
    }
    return true;
}
