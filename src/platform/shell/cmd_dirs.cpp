// The commands of directories and volumes: CD, MD, RD, DIR, VOL.
#include "platform/dos/dos.h"
#include "platform/shell/commands.h"
#include "platform/shell/console.h"
#include "platform/shell/shell_state.h"
#include "platform/shell/words.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Passes typed paths to DOS and turns its error codes into the messages of the directory and
// volume commands. Drives are numbered from 1, with 0 for the current one, while dos_get_drive
// counts from 0, so the letter is worked out differently for each. The commands that name a drive
// in their output, and the directory change, check that it exists first. FailedCritical ends a
// command without a message from here.
bool is_drive_only(const std::string& text) {
    return text.size() == 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

// The drive a path names (1 = A:), 0 for the current one.
uint8_t drive_of(const std::string& path) {
    // For "c:x" this gives 'C' - 'A' + 1 = 3. The casts to unsigned char matter because isalpha
    // and toupper are undefined for negative values.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1);
    return 0;
}

bool drive_exists(uint8_t drive) {
    // DOS reports 0xFFFF sectors per cluster for a drive it does not know. The current drive is
    // accepted without asking.
    return drive == 0 || dos_get_free_space(drive).sectors_per_cluster != 0xFFFF;
}

void print_volume(Shell& shell, uint8_t drive) {
    char letter = static_cast<char>('A' + (drive ? drive - 1 : dos_get_drive()));
    shell_print(shell, std::string(" Volume in drive ") + letter + " has no label\n");
}

std::string date_text(uint16_t date, uint16_t time) {
    // DOS packs the time as hour, minute and half seconds from the top bit down, and the date as
    // years since 1980, month and day. Date 0x1A21 with time 0x6C00 gives "01-01-93   1:32p".
    unsigned hour = time >> 11, minute = (time >> 5) & 63;
    char text[32];
    // Hour 0 is shown as 12 a and hour 12 as 12 p. The year is cut to two digits, so 2000 reads
    // "00".
    std::snprintf(text, sizeof text, "%02u-%02u-%02u  %2u:%02u%c", (date >> 5) & 15, date & 31,
                  ((date >> 9) + 80) % 100, hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? 'a' : 'p');
    return text;
}

std::string entry_line(const DosFindRecord& r) {
    std::string name = r.name, base = name, ext;
    size_t dot = name.find('.');
    // A dot in first place does not split, which keeps "." and ".." whole in the name column.
    if (dot != std::string::npos && dot > 0) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
    char text[96];
    std::string size = (r.attr & kAttrDirectory) ? "<DIR>     " : with_commas(r.size);
    std::snprintf(text, sizeof text, "%-8s %-3s %14s %s\n", base.c_str(), ext.c_str(), size.c_str(),
                  date_text(r.date, r.time).c_str());
    return text;
}

// The pattern DIR lists for what was typed: a directory's every entry, a name without an extension
// with any extension.
std::string dir_pattern(const std::string& typed) {
    if (typed.empty()) return "*.*";
    char last = typed.back();
    if (last == '\\' || last == ':') return typed + "*.*";
    uint8_t attr = 0;
    // DOS is asked because a name such as DATA may be a directory or a file; only the directory
    // turns into DATA\*.*.
    if (dos_get_attr(typed.c_str(), attr) == DosError::None && (attr & kAttrDirectory))
        return typed + "\\*.*";
    std::string name = typed.substr(dir_part(typed).size());
    // These two always mean a directory, even where the attribute call above did not say so.
    if (name == "." || name == "..") return typed + "\\*.*";
    return name.find('.') == std::string::npos ? typed + ".*" : typed;
}

// The one argument of MD and RD, or false with DOS's message when there is none.
bool path_argument(Shell& shell, const std::string& tail, std::string& arg) {
    arg = trim(tail);
    if (arg.empty()) shell_message(shell, "Required parameter missing\n");
    return !arg.empty();
}

} // namespace

void cmd_cd(Shell& shell, const std::string& tail) {
    std::string arg = trim(tail);
    // With no path, or a drive alone, CD only shows a directory; "CD D:" does not change the
    // current drive.
    if (arg.empty() || is_drive_only(arg)) {
        uint8_t drive = drive_of(arg);
        char cwd[64] = {};
        if (!drive_exists(drive) || dos_getcwd(drive, cwd) != DosError::None) {
            shell_message(shell, "Invalid drive specification\n");
            return;
        }
        char letter = static_cast<char>('A' + (drive ? drive - 1 : dos_get_drive()));
        // DOS returns the path without drive and leading backslash, so both are put in front; at
        // the root cwd is empty and "C:\" remains.
        shell_print(shell, std::string(1, letter) + ":\\" + cwd + "\n");
        return;
    }
    // Checked ahead of dos_chdir so that a bad drive gets its own message.
    if (!drive_exists(drive_of(arg))) {
        shell_message(shell, "Invalid drive specification\n");
        return;
    }
    DosError e = dos_chdir(arg.c_str());
    if (e != DosError::None && e != DosError::FailedCritical) shell_message(shell, "Invalid directory\n");
}

void cmd_md(Shell& shell, const std::string& tail) {
    std::string arg;
    if (!path_argument(shell, tail, arg)) return;
    DosError e = dos_mkdir(arg.c_str());
    if (e != DosError::None && e != DosError::FailedCritical)
        shell_message(shell, "Unable to create directory\n");
}

void cmd_rd(Shell& shell, const std::string& tail) {
    std::string arg;
    if (!path_argument(shell, tail, arg)) return;
    DosError e = dos_rmdir(arg.c_str());
    // Only this error is told apart; the other message covers several causes at once.
    if (e == DosError::RemoveCurrentDir)
        shell_message(shell, "Attempt to remove current directory - " + arg + "\n");
    else if (e != DosError::None && e != DosError::FailedCritical)
        shell_message(shell, "Invalid path, not directory,\nor directory not empty\n");
}

void cmd_vol(Shell& shell, const std::string& tail) {
    std::string arg = trim(tail);
    uint8_t drive = drive_of(arg);
    // VOL takes nothing or a bare drive, so "VOL C:\X" is refused even when C: exists.
    if ((!arg.empty() && !is_drive_only(arg)) || !drive_exists(drive)) {
        shell_message(shell, "Invalid drive specification\n");
        return;
    }
    print_volume(shell, drive);
}

void cmd_dir(Shell& shell, const std::string& tail) {
    std::vector<std::string> switches;
    std::vector<std::string> words = tail_words(tail, &switches);
    bool bare = std::find(switches.begin(), switches.end(), "/B") != switches.end();
    bool wide = std::find(switches.begin(), switches.end(), "/W") != switches.end();
    std::string typed = words.empty() ? "" : words[0];
    uint8_t drive = drive_of(typed);
    if (!drive_exists(drive)) {
        shell_message(shell, "Invalid drive specification\n");
        return;
    }
    std::string pattern = dir_pattern(typed);
    char full[128] = {};
    // A dot after the directory part names the directory itself: C:\X\*.* is looked up as C:\X\.
    // and a bare *.* as the current directory.
    std::string place = dir_part(pattern) + ".";
    if (dos_truename(place.c_str(), full) != DosError::None) {
        shell_message(shell, "Invalid directory\n");
        return;
    }
    std::string directory = full;
    if (!bare) {
        print_volume(shell, drive);
        shell_print(shell, " Directory of " + directory + "\n\n");
    }
    DosFindRecord r{};
    // The attribute asks for directories in addition to ordinary files.
    DosError e = dos_find_first(pattern.c_str(), kAttrDirectory, r);
    if (e != DosError::None) {
        if (e != DosError::FailedCritical) shell_message(shell, "File not found\n");
        return;
    }
    uint32_t files = 0;
    uint64_t bytes = 0;
    int column = 0;
    // The first record is already in r, and dos_find_next carries on from that same record, so the
    // body must not overwrite it.
    for (; e == DosError::None; e = dos_find_next(r)) {
        if (!(r.attr & kAttrDirectory)) {
            ++files;
            bytes += r.size;
        }
        if (bare) {
            std::string name = r.name;
            if (name != "." && name != "..") shell_print(shell, name + "\n");
        } else if (wide) {
            std::string name = (r.attr & kAttrDirectory) ? "[" + std::string(r.name) + "]" : r.name;
            // Five names padded to 16 characters fill a row of 80; a bracketed 8.3 name needs 14
            // at most.
            name.resize(16, ' ');
            shell_print(shell, name);
            if (++column == 5) {
                shell_print(shell, "\n");
                column = 0;
            }
        } else {
            shell_print(shell, entry_line(r));
        }
    }
    if (bare) return;
    // Ends a row left with fewer than five names.
    if (column) shell_print(shell, "\n");
    DosFreeSpace space = dos_get_free_space(drive);
    // The first factor is widened so that the whole product is worked out in 64 bits: 2000
    // clusters of 4 sectors of 512 bytes give 4,096,000.
    uint64_t free = uint64_t{space.available_clusters} * space.sectors_per_cluster * space.bytes_per_sector;
    char line[96];
    std::snprintf(line, sizeof line, "%9u file(s) %14s bytes\n", files, with_commas(bytes).c_str());
    shell_print(shell, line);
    std::snprintf(line, sizeof line, "%32s bytes free\n", with_commas(free).c_str());
    shell_print(shell, line);
}
