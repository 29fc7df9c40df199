#include "runtime/memory_file.h"

#include "platform/bios/keyboard.h"
#include "platform/dos/dos.h"
#include "runtime/exit_hooks.h"
#include "runtime/run_failure.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint16_t kNoRoom = 10, kWriteFailed = 12, kNoPlace = 15, kNameExists = 16;
constexpr uint16_t kPiece = 64512;  // the largest DOS write of a piece
constexpr int kNameAttempts = 1000; // a clock that stands still gives one name only

struct Place {
    char drive;
    std::string dir;  // with its backslash at the end
    std::string name; // the file itself, or "" for a name from the time
};

bool is_directory(const std::string& path) {
    uint8_t attr = 0;
    return dos_get_attr(path.c_str(), attr) == DosError::None && (attr & kAttrDirectory);
}

bool exists(const std::string& path) {
    uint8_t attr = 0;
    return dos_get_attr(path.c_str(), attr) == DosError::None;
}

// Takes three forms: "D:" means the current directory there, "D:\TMP" an existing directory to
// receive a generated name, and other text the file itself. False means that the drive is not a
// letter or its current directory cannot be had.
bool parse_place(const std::string& text, Place& place) {
    std::string rest = text;
    place.drive = static_cast<char>('A' + dos_get_drive());
    if (rest.size() >= 2 && rest[1] == ':') {
        place.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        if (place.drive < 'A' || place.drive > 'Z') return false;
        rest = rest.substr(2);
    }
    std::string drive = std::string(1, place.drive) + ":";
    if (rest.empty()) {
        char cwd[64];
        // The drive number counts from 1 for A: here, while dos_get_drive counts from 0.
        if (dos_getcwd(static_cast<uint8_t>(place.drive - 'A' + 1), cwd) != DosError::None) return false;
        place.dir = drive + "\\" + cwd;
        if (place.dir.back() != '\\') place.dir += '\\';
    } else if (rest.back() == '\\' || is_directory(drive + rest)) {
        place.dir = drive + rest;
        if (place.dir.back() != '\\') place.dir += '\\';
    } else {
        // Here name keeps its directories too, as in "D:" plus "\TMP\X.DAT"; only dir and name
        // joined make a full path.
        place.dir = drive;
        place.name = rest;
    }
    return true;
}

bool has_room(char drive, size_t bytes) {
    DosFreeSpace space = dos_get_free_space(static_cast<uint8_t>(drive - 'A' + 1));
    if (space.sectors_per_cluster == 0xFFFF) return false;
    uint64_t free = uint64_t{space.available_clusters} * space.sectors_per_cluster * space.bytes_per_sector;
    // Compares in units of 16 bytes, free space rounded down and the need rounded up: 100 bytes
    // need 7 units, so 111 free bytes (6 units) are refused and 112 are enough.
    return free / 16 >= (bytes + 15) / 16;
}

// Eight hexadecimal digits: the seconds and hundredths, then the hours and minutes.
std::string name_from_time() {
    DosDateTime t = dos_get_date_time();
    char name[13];
    std::snprintf(name, sizeof name, "%02X%02X%02X%02X", t.second, t.hundredths, t.hour, t.minute);
    return name;
}

// Counts the name up as one hexadecimal number: "0C2A0E1F" becomes "0C2A0E20". The mask keeps it
// to eight digits, so "FFFFFFFF" wraps to zeros.
std::string next_name(const std::string& name) {
    unsigned long value = std::strtoul(name.c_str(), nullptr, 16) + 1;
    char out[13];
    std::snprintf(out, sizeof out, "%08lX", value & 0xFFFFFFFFul);
    return out;
}

bool fresh_name(const std::string& dir, std::string& path) {
    std::string name = name_from_time();
    for (int i = 0; i < kNameAttempts; ++i) {
        if (!exists(dir + name)) {
            path = dir + name;
            return true;
        }
        std::string again = name_from_time();
        name = again == name ? next_name(name) : again;
    }
    return false;
}

// Splits the image because a DOS write takes a 16-bit count: 100,000 bytes go as 64,512 and
// 35,488. A short count is a failure too, since DOS reports a full disk that way without an error.
bool write_all(DosHandle handle, const std::vector<uint8_t>& image) {
    for (size_t at = 0; at < image.size();) {
        size_t piece = image.size() - at < kPiece ? image.size() - at : kPiece;
        uint16_t done = 0;
        if (dos_write(handle, image.data() + at, static_cast<uint16_t>(piece), done) != DosError::None ||
            done != piece)
            return false;
        at += piece;
    }
    return true;
}

void console(const char* text) {
    uint16_t done = 0;
    dos_write(1, text, static_cast<uint16_t>(std::strlen(text)), done);
}

[[noreturn]] void fatal_launch(uint16_t code, const char* message) {
    console("\r\nFATAL ERROR: ");
    console(message);
    note_failure((std::string("FATAL ERROR: ") + message).c_str(), 0);
    end_process(code);
}

} // namespace

// Returns 0, or the reason the last place tried was refused; empty or unparsable entries leave an
// earlier reason standing. The file record is filled in only on success.
uint16_t write_memory_file(const char* places, const std::vector<uint8_t>& image, MemoryFile& file) {
    std::string list = places ? places : "";
    uint16_t status = kNoPlace;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string text = list.substr(start, end - start);
        start = end + 1;
        Place place;
        if (text.empty() || !parse_place(text, place)) continue;
        if (!has_room(place.drive, image.size())) {
            status = kNoRoom;
            continue;
        }
        std::string path = place.dir + place.name;
        // A given name that already exists is refused, so no existing file is overwritten.
        if (place.name.empty() ? !fresh_name(place.dir, path) : exists(path)) {
            status = kNameExists;
            continue;
        }
        DosHandle handle = kNoHandle;
        if (dos_create(path.c_str(), 0, handle) != DosError::None) {
            status = kWriteFailed;
            continue;
        }
        bool written = write_all(handle, image);
        dos_close(handle);
        if (!written) {
            dos_delete(path.c_str());
            // A failed write ends the search at once, unlike a failed create, which moves on to
            // the next place.
            return kWriteFailed;
        }
        file.path = path;
        file.drive = place.drive;
        return 0;
    }
    return status;
}

void read_memory_file(const MemoryFile& file, size_t length) {
    DosHandle handle = kNoHandle;
    while (dos_open(file.path.c_str(), kOpenRead, handle) != DosError::None) {
        char prompt[] = "\r\nPlease insert the disk with the memory file in drive  :";
        // The second blank before the colon gives way to the drive letter, so the prompt ends in
        // "drive C:".
        prompt[std::strlen(prompt) - 2] = file.drive;
        console(prompt);
        console("\r\nPress ESCape to abort, or any other key to retry");
        // The low byte of the key is its character; 27 is Escape.
        if ((bios_read_key() & 0xFF) == 27) fatal_launch(2, "The memory file is missing!");
    }
    // Each piece overwrites the one before and its bytes are not looked at: the loop only proves
    // that length bytes can be read.
    static uint8_t piece[kPiece];
    bool complete = true;
    for (size_t at = 0; at < length && complete;) {
        size_t want = length - at < kPiece ? length - at : kPiece;
        uint16_t done = 0;
        complete =
            dos_read(handle, piece, static_cast<uint16_t>(want), done) == DosError::None && done == want;
        at += want;
    }
    dos_close(handle);
    if (!complete) fatal_launch(1, "Unable to read the memory file!");
    // Reached only after a complete read; after a failed one the process has ended and the file
    // stays on the disk.
    dos_delete(file.path.c_str());
}
