// Reads a machine profile from TOML. Every key is known and checked; anything else is refused with
// the file, the line and the key, before the program does anything.
#include "platform/machine/machine_load.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

struct Reader {
    std::string file;
    std::string base_dir; // relative drive paths are taken from the profile's own folder
    std::string error;

    bool fail(const toml::node& node, std::string_view key, std::string_view what) {
        return fail_at(node.source().begin.line, key, what);
    }
    bool fail_at(uint32_t line, std::string_view key, std::string_view what) {
        error = "machine profile " + file + ":" + std::to_string(line) + ": key " + std::string(key) + ": " +
                std::string(what);
        return false;
    }

    bool integer(const toml::node& node, std::string_view key, int64_t min, int64_t max, int64_t& out) {
        const auto* v = node.as_integer();
        if (!v) return fail(node, key, "expected an integer");
        int64_t n = v->get();
        if (n < min || n > max)
            return fail(node, key, "out of range " + std::to_string(min) + "-" + std::to_string(max));
        out = n;
        return true;
    }
    template <class T>
    bool number(const toml::node& node, std::string_view key, int64_t min, int64_t max, T& out) {
        int64_t n = 0;
        if (!integer(node, key, min, max, n)) return false;
        out = static_cast<T>(n);
        return true;
    }
    bool boolean(const toml::node& node, std::string_view key, bool& out) {
        const auto* v = node.as_boolean();
        if (!v) return fail(node, key, "expected true or false");
        out = v->get();
        return true;
    }
    bool text(const toml::node& node, std::string_view key, std::string& out) {
        const auto* v = node.as_string();
        if (!v) return fail(node, key, "expected a string");
        out = v->get();
        return true;
    }
    // "6.22" -> 6, 22; "3.3" -> 3, 30: the digits after the point are hundredths, as DOS counts them.
    bool version(const toml::node& node, std::string_view key, uint8_t& major, uint8_t& minor) {
        std::string s;
        if (!text(node, key, s)) return false;
        size_t dot = s.find('.');
        auto digits = [](std::string_view d) {
            return !d.empty() && d.size() <= 2 && std::all_of(d.begin(), d.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            });
        };
        if (dot == std::string::npos || !digits(std::string_view(s).substr(0, dot)) ||
            !digits(std::string_view(s).substr(dot + 1)))
            return fail(node, key, "expected a version such as \"6.22\"");
        major = static_cast<uint8_t>(std::stoi(s.substr(0, dot)));
        std::string m = s.substr(dot + 1);
        minor = static_cast<uint8_t>(m.size() == 1 ? std::stoi(m) * 10 : std::stoi(m));
        return true;
    }
    bool drive_letter(const toml::node& node, std::string_view key, uint8_t& out) {
        std::string s;
        if (!text(node, key, s)) return false;
        if (s.size() == 2 && s[1] == ':') s.resize(1);
        if (s.size() != 1 || !std::isalpha(static_cast<unsigned char>(s[0])))
            return fail(node, key, "expected a drive letter A-Z");
        out = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(s[0])));
        return true;
    }
};

uint8_t to_bcd(uint8_t n) {
    return static_cast<uint8_t>((n / 10) << 4 | (n % 10));
}

using KeyHandler = std::function<bool(const toml::node&, const std::string&)>;
struct KeyRule {
    const char* name;
    KeyHandler handle;
};

// Walks one table, refusing unknown keys.
bool walk(Reader& r, const toml::table& table, const std::string& prefix, const std::vector<KeyRule>& rules) {
    for (auto&& [k, node] : table) {
        std::string key = prefix + std::string(k.str());
        const KeyRule* rule = nullptr;
        for (const auto& candidate : rules)
            if (k.str() == candidate.name) rule = &candidate;
        if (!rule) return r.fail(node, key, "unknown key");
        if (!rule->handle(node, key)) return false;
    }
    return true;
}

bool section(Reader& r, const toml::node& node, const std::string& key, const std::vector<KeyRule>& rules) {
    const auto* table = node.as_table();
    if (!table) return r.fail(node, key, "expected a table");
    return walk(r, *table, key + ".", rules);
}

bool read_ports(Reader& r, const toml::node& node, const std::string& key, std::array<uint16_t, 4>& ports) {
    const auto* array = node.as_array();
    if (!array) return r.fail(node, key, "expected a list of up to four port addresses");
    if (array->size() > 4) return r.fail(node, key, "at most four ports");
    ports = {0, 0, 0, 0};
    for (size_t i = 0; i < array->size(); ++i)
        if (!r.number((*array)[i], key, 0, 0xFFFF, ports[i])) return false;
    return true;
}

bool read_drive(Reader& r, const toml::node& node, const std::string& key, DriveProfile& drive) {
    drive = DriveProfile{};
    drive.present = true;
    bool has_path = false;
    std::string path;
    uint32_t path_line = node.source().begin.line;
    std::vector<KeyRule> rules = {
        {"path",
         [&](const toml::node& n, const std::string& k) {
             has_path = true;
             path_line = n.source().begin.line;
             return r.text(n, k, path);
         }},
        {"kind",
         [&](const toml::node& n, const std::string& k) {
             std::string s;
             if (!r.text(n, k, s)) return false;
             if (!machine_parse_drive_kind(s.c_str(), drive.kind))
                 return r.fail(n, k, "expected \"fixed\", \"removable\", \"cdrom\" or \"remote\"");
             return true;
         }},
        {"no_disk",
         [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, drive.no_disk); }},
        {"write_protected",
         [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, drive.write_protected); }},
        {"capacity", [&](const toml::node& n,
                         const std::string& k) { return r.integer(n, k, 0, INT64_MAX, drive.capacity); }},
        {"free", [&](const toml::node& n,
                     const std::string& k) { return r.integer(n, k, 0, INT64_MAX, drive.free); }},
        {"registers",
         [&](const toml::node& n, const std::string& k) {
             drive.force_space = true;
             return section(
                 r, n, k,
                 {{"ax", [&](const toml::node& v,
                             const std::string& kk) { return r.number(v, kk, 0, 0xFFFF, drive.space_ax); }},
                  {"bx", [&](const toml::node& v,
                             const std::string& kk) { return r.number(v, kk, 0, 0xFFFF, drive.space_bx); }},
                  {"cx", [&](const toml::node& v,
                             const std::string& kk) { return r.number(v, kk, 0, 0xFFFF, drive.space_cx); }},
                  {"dx", [&](const toml::node& v, const std::string& kk) {
                       return r.number(v, kk, 0, 0xFFFF, drive.space_dx);
                   }}});
         }},
    };
    if (!section(r, node, key, rules)) return false;
    if (drive.capacity >= 0 && drive.free > drive.capacity)
        return r.fail(node, key + ".free", "more free space than capacity");
    if (!has_path) {
        if (!drive.no_disk)
            return r.fail(node, key + ".path", "missing (only a drive with no disk may have none)");
        return true;
    }
    std::string problem;
    if (!machine_resolve_host_dir(path, r.base_dir, drive.host_dir, problem))
        return r.fail_at(path_line, key + ".path", problem);
    return true;
}

// [resident] images: { offset = N, text = "..." } each, in chain order.
bool read_images(Reader& r, const toml::node& node, const std::string& key,
                 std::vector<ResidentImage>& images) {
    const auto* array = node.as_array();
    if (!array) return r.fail(node, key, "expected a list of { offset = N, text = \"...\" }");
    if (array->size() > 16) return r.fail(node, key, "at most 16 images");
    images.clear();
    for (const auto& item : *array) {
        ResidentImage image;
        bool has_text = false;
        if (!section(
                r, item, key,
                {{"offset", [&](const toml::node& n,
                                const std::string& k) { return r.number(n, k, 0, 0xF000, image.offset); }},
                 {"text", [&](const toml::node& n, const std::string& k) {
                      has_text = true;
                      if (!r.text(n, k, image.text)) return false;
                      if (image.text.empty() || image.text.size() > 255)
                          return r.fail(n, k, "expected 1 to 255 characters");
                      return true;
                  }}}))
            return false;
        if (!has_text) return r.fail(item, key + ".text", "missing");
        images.push_back(image);
    }
    return true;
}

// [[interrupt]] tables: number, ax, answer_ax.
bool read_interrupts(Reader& r, const toml::node& node, const std::string& key,
                     std::vector<InterruptAnswer>& answers) {
    const auto* array = node.as_array();
    if (!array || !array->is_array_of_tables())
        return r.fail(node, key, "expected [[interrupt]] tables with number, ax and answer_ax");
    answers.clear();
    for (const auto& item : *array) {
        InterruptAnswer answer;
        bool has_number = false, has_answer = false;
        if (!section(r, item, key,
                     {{"number",
                       [&](const toml::node& n, const std::string& k) {
                           has_number = true;
                           return r.number(n, k, 0, 0xFF, answer.number);
                       }},
                      {"ax", [&](const toml::node& n,
                                 const std::string& k) { return r.number(n, k, 0, 0xFFFF, answer.ax); }},
                      {"answer_ax", [&](const toml::node& n, const std::string& k) {
                           has_answer = true;
                           return r.number(n, k, 0, 0xFFFF, answer.answer_ax);
                       }}}))
            return false;
        if (!has_number) return r.fail(item, key + ".number", "missing");
        if (!has_answer) return r.fail(item, key + ".answer_ax", "missing");
        answers.push_back(answer);
    }
    return true;
}

bool read_profile(Reader& r, const toml::table& root, MachineProfile& m, LoadNotes& notes) {
    std::vector<KeyRule> dos = {
        {"version", [&](const toml::node& n,
                        const std::string& k) { return r.version(n, k, m.dos_major, m.dos_minor); }},
        {"boot_drive",
         [&](const toml::node& n, const std::string& k) { return r.drive_letter(n, k, m.boot_drive); }},
        {"verify", [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, m.verify); }},
        {"ansi", [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, m.ansi_driver); }},
        {"environment",
         [&](const toml::node& n, const std::string& k) {
             const auto* array = n.as_array();
             if (!array) return r.fail(n, k, "expected a list of \"NAME=value\" strings");
             m.environment.clear();
             for (const auto& item : *array) {
                 std::string entry;
                 if (!r.text(item, k, entry)) return false;
                 size_t eq = entry.find('=');
                 if (eq == 0 || eq == std::string::npos) return r.fail(item, k, "expected \"NAME=value\"");
                 m.environment.push_back(entry);
             }
             return true;
         }},
        {"start",
         [&](const toml::node& n, const std::string& k) {
             std::string s;
             if (!r.text(n, k, s)) return false;
             if (s.size() < 3 || !std::isalpha(static_cast<unsigned char>(s[0])) || s[1] != ':' ||
                 (s[2] != '\\' && s[2] != '/'))
                 return r.fail(n, k, "expected a drive and directory such as \"C:\\\\\"");
             m.start_drive = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(s[0])));
             m.start_dir = s.substr(2);
             for (char& c : m.start_dir)
                 if (c == '/') c = '\\';
             return true;
         }},
        {"clock",
         [&](const toml::node& n, const std::string& k) {
             std::string t;
             if (!r.text(n, k, t)) return false;
             unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
             char tail = 0;
             if (std::sscanf(t.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6 ||
                 y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59)
                 return r.fail(n, k, "expected a time such as \"1995-06-15 13:05:09\"");
             m.fixed_clock = true;
             m.clock_year = static_cast<uint16_t>(y);
             m.clock_month = static_cast<uint8_t>(mo);
             m.clock_day = static_cast<uint8_t>(d);
             m.clock_hour = static_cast<uint8_t>(h);
             m.clock_minute = static_cast<uint8_t>(mi);
             m.clock_second = static_cast<uint8_t>(se);
             return true;
         }},
        {"command_interpreter",
         [&](const toml::node& n, const std::string& k) {
             if (!r.text(n, k, m.command_interpreter)) return false;
             if (m.command_interpreter.empty()) return r.fail(n, k, "must not be empty");
             return true;
         }},
    };
    std::vector<KeyRule> memory = {
        {"conventional_kb",
         [&](const toml::node& n, const std::string& k) {
             return r.number(n, k, 64, 1024, m.conventional_kb);
         }},
        {"free_bytes",
         [&](const toml::node& n, const std::string& k) {
             notes.free_line = n.source().begin.line;
             return r.number(n, k, 0, 1024 * 1024, m.free_bytes);
         }},
        {"extended_kb",
         [&](const toml::node& n, const std::string& k) {
             if (!r.number(n, k, 0, 0xFFFF, m.extended_kb)) return false;
             if (!notes.bios_extended_set) m.bios_extended_kb = m.extended_kb;
             return true;
         }},
        {"bios_extended_kb",
         [&](const toml::node& n, const std::string& k) {
             notes.bios_extended_set = true;
             return r.number(n, k, 0, 0xFFFF, m.bios_extended_kb);
         }},
    };
    std::vector<KeyRule> xms = {
        {"present",
         [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, m.xms.present); }},
        {"version",
         [&](const toml::node& n, const std::string& k) {
             uint8_t major = 0, minor = 0;
             if (!r.version(n, k, major, minor)) return false;
             m.xms.version = static_cast<uint16_t>(to_bcd(major) << 8 | to_bcd(minor));
             return true;
         }},
        {"revision", [&](const toml::node& n,
                         const std::string& k) { return r.number(n, k, 0, 0xFFFF, m.xms.revision); }},
        {"free_kb",
         [&](const toml::node& n, const std::string& k) { return r.number(n, k, 0, 0xFFFF, m.xms.free_kb); }},
        {"largest_kb", [&](const toml::node& n,
                           const std::string& k) { return r.number(n, k, 0, 0xFFFF, m.xms.largest_kb); }},
        {"handles", [&](const toml::node& n,
                        const std::string& k) { return r.number(n, k, 0, 255, m.xms.free_handles); }},
    };
    std::vector<KeyRule> ems = {
        {"present",
         [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, m.ems.present); }},
        {"version",
         [&](const toml::node& n, const std::string& k) {
             uint8_t major = 0, minor = 0;
             if (!r.version(n, k, major, minor)) return false;
             if (major > 9 || minor % 10 != 0) return r.fail(n, k, "expected a version such as \"4.0\"");
             m.ems.version = static_cast<uint8_t>(major << 4 | minor / 10);
             return true;
         }},
        {"total_pages", [&](const toml::node& n,
                            const std::string& k) { return r.number(n, k, 0, 0xFFFF, m.ems.total_pages); }},
        {"free_pages", [&](const toml::node& n,
                           const std::string& k) { return r.number(n, k, 0, 0xFFFF, m.ems.free_pages); }},
    };
    std::vector<KeyRule> cpu = {
        {"type",
         [&](const toml::node& n, const std::string& k) {
             if (!r.number(n, k, 86, 986, m.cpu)) return false;
             if (m.cpu % 100 != 86) return r.fail(n, k, "expected 86, 186, 286, 386, 486 or 586");
             return true;
         }},
        {"coprocessor",
         [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, m.coprocessor); }},
    };
    std::vector<KeyRule> keyboard = {
        {"enhanced",
         [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, m.enhanced_keyboard); }},
    };
    std::vector<KeyRule> bios = {
        {"model_byte",
         [&](const toml::node& n, const std::string& k) { return r.number(n, k, 0, 0xFF, m.model_byte); }},
        {"restart",
         [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, m.can_restart); }},
    };
    std::vector<KeyRule> video = {
        {"adapter",
         [&](const toml::node& n, const std::string& k) {
             if (!r.text(n, k, m.video.adapter)) return false;
             for (char& c : m.video.adapter)
                 c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             if (m.video.adapter != "vga" && m.video.adapter != "ega" && m.video.adapter != "cga" &&
                 m.video.adapter != "mda")
                 return r.fail(n, k, "expected \"vga\", \"ega\", \"cga\" or \"mda\"");
             return true;
         }},
        {"monitor",
         [&](const toml::node& n, const std::string& k) {
             if (!r.text(n, k, m.video.monitor)) return false;
             for (char& c : m.video.monitor)
                 c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             if (m.video.monitor != "color" && m.video.monitor != "enhanced" && m.video.monitor != "mono")
                 return r.fail(n, k, "expected \"color\", \"enhanced\" or \"mono\"");
             return true;
         }},
        {"ega_switches", [&](const toml::node& n,
                             const std::string& k) { return r.number(n, k, 0, 15, m.video.ega_switches); }},
        {"memory_kb", [&](const toml::node& n,
                          const std::string& k) { return r.number(n, k, 0, 0xFFFF, m.video.memory_kb); }},
        {"start_mode", [&](const toml::node& n,
                           const std::string& k) { return r.number(n, k, 0, 0xFF, m.video.start_mode); }},
        {"bios_state_byte",
         [&](const toml::node& n, const std::string& k) {
             return r.number(n, k, 0, 0xFF, m.video.bios_state_byte);
         }},
        {"retrace_snow",
         [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, m.video.retrace_snow); }},
    };
    std::vector<KeyRule> ports = {
        {"com", [&](const toml::node& n, const std::string& k) { return read_ports(r, n, k, m.com_ports); }},
        {"lpt", [&](const toml::node& n, const std::string& k) { return read_ports(r, n, k, m.lpt_ports); }},
    };
    std::vector<KeyRule> cdrom = {
        {"present",
         [&](const toml::node& n, const std::string& k) {
             notes.cdrom_set = true;
             return r.boolean(n, k, m.cdrom.present);
         }},
        {"version",
         [&](const toml::node& n, const std::string& k) {
             uint8_t major = 0, minor = 0;
             if (!r.version(n, k, major, minor)) return false;
             m.cdrom.version = static_cast<uint16_t>(major << 8 | minor);
             return true;
         }},
        {"drives",
         [&](const toml::node& n, const std::string& k) {
             if (!r.text(n, k, m.cdrom.drives)) return false;
             for (char& c : m.cdrom.drives) {
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                 if (c < 'A' || c > 'Z') return r.fail(n, k, "expected drive letters such as \"DE\"");
             }
             notes.cdrom_set = true;
             if (!notes.cdrom_present_set) m.cdrom.present = !m.cdrom.drives.empty();
             return true;
         }},
    };
    std::vector<KeyRule> network = {
        {"present",
         [&](const toml::node& n, const std::string& k) { return r.boolean(n, k, m.network.present); }},
        {"version", [&](const toml::node& n,
                        const std::string& k) { return r.version(n, k, m.network.major, m.network.minor); }},
        {"machine_name",
         [&](const toml::node& n, const std::string& k) {
             if (!r.text(n, k, m.network.machine_name)) return false;
             if (m.network.machine_name.size() > 15) return r.fail(n, k, "at most 15 characters");
             return true;
         }},
        {"machine_number",
         [&](const toml::node& n, const std::string& k) {
             return r.number(n, k, 0, 255, m.network.machine_number);
         }},
        {"check_ah", [&](const toml::node& n,
                         const std::string& k) { return r.number(n, k, 0, 0xFF, m.network.check_ah); }},
    };
    std::vector<KeyRule> resident = {
        {"programs",
         [&](const toml::node& n, const std::string& k) {
             const auto* array = n.as_array();
             if (!array) return r.fail(n, k, "expected a list of program names");
             m.resident = 0;
             for (const auto& item : *array) {
                 std::string name;
                 if (!r.text(item, k, name)) return false;
                 uint16_t bit = machine_resident_bit(name.c_str());
                 if (!bit) return r.fail(item, k, "unknown resident program \"" + name + "\"");
                 m.resident |= bit;
             }
             return true;
         }},
        {"ega_sys_version",
         [&](const toml::node& n, const std::string& k) {
             return r.version(n, k, m.ega_sys_major, m.ega_sys_minor);
         }},
        {"images",
         [&](const toml::node& n, const std::string& k) {
             notes.images_line = n.source().begin.line;
             return read_images(r, n, k, m.resident_images);
         }},
    };

    // Presence keys of [cdrom] win over what the drive list implies, whatever their order.
    if (const auto* cd = root.get("cdrom"); cd && cd->as_table() && cd->as_table()->contains("present"))
        notes.cdrom_present_set = true;

    std::vector<KeyRule> top = {
        {"dos", [&](const toml::node& n, const std::string& k) { return section(r, n, k, dos); }},
        {"memory", [&](const toml::node& n, const std::string& k) { return section(r, n, k, memory); }},
        {"xms", [&](const toml::node& n, const std::string& k) { return section(r, n, k, xms); }},
        {"ems", [&](const toml::node& n, const std::string& k) { return section(r, n, k, ems); }},
        {"cpu", [&](const toml::node& n, const std::string& k) { return section(r, n, k, cpu); }},
        {"keyboard", [&](const toml::node& n, const std::string& k) { return section(r, n, k, keyboard); }},
        {"bios", [&](const toml::node& n, const std::string& k) { return section(r, n, k, bios); }},
        {"video", [&](const toml::node& n, const std::string& k) { return section(r, n, k, video); }},
        {"ports", [&](const toml::node& n, const std::string& k) { return section(r, n, k, ports); }},
        {"cdrom", [&](const toml::node& n, const std::string& k) { return section(r, n, k, cdrom); }},
        {"network", [&](const toml::node& n, const std::string& k) { return section(r, n, k, network); }},
        {"resident", [&](const toml::node& n, const std::string& k) { return section(r, n, k, resident); }},
        {"interrupt",
         [&](const toml::node& n, const std::string& k) { return read_interrupts(r, n, k, m.interrupts); }},
        {"drives",
         [&](const toml::node& n, const std::string& k) {
             const auto* table = n.as_table();
             if (!table) return r.fail(n, k, "expected a table of drives");
             m.drives = {}; // a profile's drive list is the whole map
             for (auto&& [letter, drive] : *table) {
                 std::string name(letter.str());
                 std::string key = k + "." + name;
                 if (name.size() == 2 && name[1] == ':') name.resize(1);
                 if (name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0])))
                     return r.fail(drive, key, "expected a drive letter A-Z");
                 int index = std::toupper(static_cast<unsigned char>(name[0])) - 'A';
                 if (m.drives[index].present) return r.fail(drive, key, "drive given twice");
                 if (!read_drive(r, drive, key, m.drives[index])) return false;
             }
             return true;
         }},
    };
    if (!walk(r, root, "", top)) return false;

    uint32_t conventional = static_cast<uint32_t>(m.conventional_kb) * 1024;
    if (m.free_bytes > conventional)
        return r.fail_at(notes.free_line, "memory.free_bytes", "more than the conventional memory");
    // DOS's block ends at 0300h; the images' blocks must leave the running program some memory.
    uint32_t chain_end = 0x0300;
    for (const ResidentImage& image : m.resident_images)
        chain_end += 0x11 + (uint32_t{image.offset} + image.text.size() + 15) / 16;
    if (chain_end + 0x100 > uint32_t{m.conventional_kb} * 64)
        return r.fail_at(notes.images_line, "resident.images", "more than fits in conventional memory");
    if (m.ems.free_pages > m.ems.total_pages) {
        const toml::node* n = root.at_path("ems.free_pages").node();
        return r.fail_at(n ? n->source().begin.line : 1, "ems.free_pages",
                         "more free pages than total pages");
    }
    return true;
}

} // namespace

bool machine_parse_toml(const char* text, const char* name, const char* base_dir, MachineProfile& profile,
                        LoadNotes& notes, std::string& error) {
    Reader r;
    r.file = name;
    r.base_dir = base_dir;
    toml::table root;
    try {
        root = toml::parse(std::string_view(text), std::string_view(name));
    } catch (const toml::parse_error& e) {
        error = "machine profile " + r.file + ":" + std::to_string(e.source().begin.line) + ": " +
                std::string(e.description());
        return false;
    }
    MachineProfile m = machine_default();
    m.source = name;
    if (!read_profile(r, root, m, notes)) {
        error = r.error;
        return false;
    }
    profile = std::move(m);
    return true;
}
