// Reads a machine profile from TOML. Every key is known and checked; anything else is refused with
// the file, the line and the key, before the program does anything. Each section is a table of rules:
// a key's name and how its value is read into the record the section fills.
#include "platform/machine/machine_load.h"
#include "platform/machine/toml_text.h"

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
    LoadNotes* notes = nullptr;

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
    // A list of strings, or expected; check, when given, refuses an item with the message it returns.
    bool texts(const toml::node& node, std::string_view key, std::string_view expected,
               std::vector<std::string>& out, const char* (*check)(const std::string&) = nullptr) {
        const auto* array = node.as_array();
        if (!array) return fail(node, key, expected);
        out.clear();
        for (const auto& item : *array) {
            std::string entry;
            if (!text(item, key, entry)) return false;
            if (const char* problem = check ? check(entry) : nullptr) return fail(item, key, problem);
            out.push_back(entry);
        }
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

// One key of a section: its name and how its value is read into the record R the section fills.
template <class R> struct KeyRule {
    const char* name;
    std::function<bool(Reader&, R&, const toml::node&, const std::string&)> read;
    bool required = false; // the table is refused without it
};
template <class R> using Rules = std::vector<KeyRule<R>>;

// Walks one table, refusing unknown keys and then, in rule order, missing ones.
template <class R>
bool walk(Reader& r, const toml::table& table, const std::string& prefix, const Rules<R>& rules, R& record) {
    std::vector<bool> seen(rules.size());
    for (auto&& [k, node] : table) {
        const std::string_view name = k.str(); // a lambda may not take a structured binding with clang 14
        std::string key = prefix + std::string(name);
        auto rule =
            std::find_if(rules.begin(), rules.end(), [&](const KeyRule<R>& c) { return name == c.name; });
        if (rule == rules.end()) return r.fail(node, key, "unknown key");
        seen[static_cast<size_t>(rule - rules.begin())] = true;
        if (!rule->read(r, record, node, key)) return false;
    }
    for (size_t i = 0; i < rules.size(); ++i)
        if (rules[i].required && !seen[i]) return r.fail(table, prefix + rules[i].name, "missing");
    return true;
}

template <class R>
bool section(Reader& r, const toml::node& node, const std::string& key, const Rules<R>& rules, R& record) {
    const auto* table = node.as_table();
    if (!table) return r.fail(node, key, "expected a table");
    return walk(r, *table, key + ".", rules, record);
}

// The common kinds of key, each stored in one field of the record.
template <class R> KeyRule<R> flag(const char* name, bool R::*field) {
    return {name, [field](Reader& r, R& record, const toml::node& n, const std::string& k) {
                return r.boolean(n, k, record.*field);
            }};
}
template <class R, class T> KeyRule<R> number(const char* name, int64_t min, int64_t max, T R::*field) {
    return {name, [=](Reader& r, R& record, const toml::node& n, const std::string& k) {
                return r.number(n, k, min, max, record.*field);
            }};
}
template <class R> KeyRule<R> version(const char* name, uint8_t R::*major, uint8_t R::*minor) {
    return {name, [=](Reader& r, R& record, const toml::node& n, const std::string& k) {
                return r.version(n, k, record.*major, record.*minor);
            }};
}
// One of a few words, taken in lower case.
template <class R> KeyRule<R> word(const char* name, std::string R::*field, std::vector<std::string> words) {
    std::string expected = "expected ";
    for (size_t i = 0; i < words.size(); ++i)
        expected += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + ("\"" + words[i] + "\"");
    return {name, [=](Reader& r, R& record, const toml::node& n, const std::string& k) {
                std::string& s = record.*field;
                if (!r.text(n, k, s)) return false;
                for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (std::find(words.begin(), words.end(), s) == words.end()) return r.fail(n, k, expected);
                return true;
            }};
}
template <class R> KeyRule<R> required(KeyRule<R> rule) {
    rule.required = true;
    return rule;
}
// A key holding a table of its own, read by its rules into the sub-record at field.
template <class R, class S> KeyRule<R> part(const char* name, const Rules<S>& rules, S R::*field) {
    return {name, [&rules, field](Reader& r, R& record, const toml::node& n, const std::string& k) {
                return section(r, n, k, rules, record.*field);
            }};
}
template <class R> KeyRule<R> part(const char* name, const Rules<R>& rules) {
    return {name, [&rules](Reader& r, R& record, const toml::node& n, const std::string& k) {
                return section(r, n, k, rules, record);
            }};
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

const Rules<MachineProfile> kDosRules = {
    version("version", &MachineProfile::dos_major, &MachineProfile::dos_minor),
    {"boot_drive", [](Reader& r, MachineProfile& m, const toml::node& n,
                      const std::string& k) { return r.drive_letter(n, k, m.boot_drive); }},
    flag("verify", &MachineProfile::verify),
    flag("ansi", &MachineProfile::ansi_driver),
    {"environment",
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
         return r.texts(n, k, "expected a list of \"NAME=value\" strings", m.environment,
                        [](const std::string& entry) -> const char* {
                            size_t eq = entry.find('=');
                            return eq == 0 || eq == std::string::npos ? "expected \"NAME=value\"" : nullptr;
                        });
     }},
    {"start",
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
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
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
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
    // Commands once went to a host shell named here; they now run in the PC's own interpreter.
    {"command_interpreter",
     [](Reader& r, MachineProfile&, const toml::node& n, const std::string& k) {
         return r.fail(n, k,
                       "no longer exists: commands now run in the virtual PC's own command interpreter "
                       "(COMSPEC), and real DOS programs in the emulator of the [emulator] section");
     }},
};

const Rules<MachineProfile> kMemoryRules = {
    number("conventional_kb", 64, 1024, &MachineProfile::conventional_kb),
    {"free_bytes",
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
         r.notes->free_line = n.source().begin.line;
         return r.number(n, k, 0, 1024 * 1024, m.free_bytes);
     }},
    {"extended_kb",
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
         if (!r.number(n, k, 0, 0xFFFF, m.extended_kb)) return false;
         if (!r.notes->bios_extended_set) m.bios_extended_kb = m.extended_kb;
         return true;
     }},
    {"bios_extended_kb",
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
         r.notes->bios_extended_set = true;
         return r.number(n, k, 0, 0xFFFF, m.bios_extended_kb);
     }},
};

const Rules<XmsProfile> kXmsRules = {
    flag("present", &XmsProfile::present),
    {"version",
     [](Reader& r, XmsProfile& x, const toml::node& n, const std::string& k) {
         uint8_t major = 0, minor = 0;
         if (!r.version(n, k, major, minor)) return false;
         x.version = static_cast<uint16_t>(to_bcd(major) << 8 | to_bcd(minor));
         return true;
     }},
    number("revision", 0, 0xFFFF, &XmsProfile::revision),
    number("free_kb", 0, 0xFFFF, &XmsProfile::free_kb),
    number("largest_kb", 0, 0xFFFF, &XmsProfile::largest_kb),
    number("handles", 0, 255, &XmsProfile::free_handles),
};

const Rules<EmsProfile> kEmsRules = {
    flag("present", &EmsProfile::present),
    {"version",
     [](Reader& r, EmsProfile& e, const toml::node& n, const std::string& k) {
         uint8_t major = 0, minor = 0;
         if (!r.version(n, k, major, minor)) return false;
         if (major > 9 || minor % 10 != 0) return r.fail(n, k, "expected a version such as \"4.0\"");
         e.version = static_cast<uint8_t>(major << 4 | minor / 10);
         return true;
     }},
    number("total_pages", 0, 0xFFFF, &EmsProfile::total_pages),
    number("free_pages", 0, 0xFFFF, &EmsProfile::free_pages),
};

const Rules<MachineProfile> kCpuRules = {
    {"type",
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
         if (!r.number(n, k, 86, 986, m.cpu)) return false;
         if (m.cpu % 100 != 86) return r.fail(n, k, "expected 86, 186, 286, 386, 486 or 586");
         return true;
     }},
    flag("coprocessor", &MachineProfile::coprocessor),
};

const Rules<MachineProfile> kKeyboardRules = {
    flag("enhanced", &MachineProfile::enhanced_keyboard),
};

const Rules<MachineProfile> kBiosRules = {
    number("model_byte", 0, 0xFF, &MachineProfile::model_byte),
    flag("restart", &MachineProfile::can_restart),
};

const Rules<VideoProfile> kVideoRules = {
    word("adapter", &VideoProfile::adapter, {"vga", "ega", "cga", "mda"}),
    word("monitor", &VideoProfile::monitor, {"color", "enhanced", "mono"}),
    number("ega_switches", 0, 15, &VideoProfile::ega_switches),
    number("memory_kb", 0, 0xFFFF, &VideoProfile::memory_kb),
    number("start_mode", 0, 0xFF, &VideoProfile::start_mode),
    number("bios_state_byte", 0, 0xFF, &VideoProfile::bios_state_byte),
    flag("retrace_snow", &VideoProfile::retrace_snow),
};

const Rules<MachineProfile> kPortRules = {
    {"com", [](Reader& r, MachineProfile& m, const toml::node& n,
               const std::string& k) { return read_ports(r, n, k, m.com_ports); }},
    {"lpt", [](Reader& r, MachineProfile& m, const toml::node& n,
               const std::string& k) { return read_ports(r, n, k, m.lpt_ports); }},
};

const Rules<CdRomProfile> kCdRomRules = {
    {"present",
     [](Reader& r, CdRomProfile& cd, const toml::node& n, const std::string& k) {
         r.notes->cdrom_set = true;
         return r.boolean(n, k, cd.present);
     }},
    {"version",
     [](Reader& r, CdRomProfile& cd, const toml::node& n, const std::string& k) {
         uint8_t major = 0, minor = 0;
         if (!r.version(n, k, major, minor)) return false;
         cd.version = static_cast<uint16_t>(major << 8 | minor);
         return true;
     }},
    {"drives",
     [](Reader& r, CdRomProfile& cd, const toml::node& n, const std::string& k) {
         if (!r.text(n, k, cd.drives)) return false;
         for (char& c : cd.drives) {
             c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             if (c < 'A' || c > 'Z') return r.fail(n, k, "expected drive letters such as \"DE\"");
         }
         r.notes->cdrom_set = true;
         if (!r.notes->cdrom_present_set) cd.present = !cd.drives.empty();
         return true;
     }},
};

const Rules<NetworkProfile> kNetworkRules = {
    flag("present", &NetworkProfile::present),
    version("version", &NetworkProfile::major, &NetworkProfile::minor),
    {"machine_name",
     [](Reader& r, NetworkProfile& net, const toml::node& n, const std::string& k) {
         if (!r.text(n, k, net.machine_name)) return false;
         if (net.machine_name.size() > 15) return r.fail(n, k, "at most 15 characters");
         return true;
     }},
    number("machine_number", 0, 255, &NetworkProfile::machine_number),
    number("check_ah", 0, 0xFF, &NetworkProfile::check_ah),
};

// One of [resident] images: { offset = N, text = "..." }.
const Rules<ResidentImage> kImageRules = {
    number("offset", 0, 0xF000, &ResidentImage::offset),
    {"text",
     [](Reader& r, ResidentImage& image, const toml::node& n, const std::string& k) {
         if (!r.text(n, k, image.text)) return false;
         if (image.text.empty() || image.text.size() > 255)
             return r.fail(n, k, "expected 1 to 255 characters");
         return true;
     },
     true},
};

const Rules<MachineProfile> kResidentRules = {
    {"programs",
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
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
    version("ega_sys_version", &MachineProfile::ega_sys_major, &MachineProfile::ega_sys_minor),
    {"images",
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
         r.notes->images_line = n.source().begin.line;
         const auto* array = n.as_array();
         if (!array) return r.fail(n, k, "expected a list of { offset = N, text = \"...\" }");
         if (array->size() > 16) return r.fail(n, k, "at most 16 images");
         m.resident_images.clear(); // in chain order
         for (const auto& item : *array) {
             ResidentImage image;
             if (!section(r, item, k, kImageRules, image)) return false;
             m.resident_images.push_back(image);
         }
         return true;
     }},
};

// One of the [[interrupt]] tables.
const Rules<InterruptAnswer> kInterruptRules = {
    required(number("number", 0, 0xFF, &InterruptAnswer::number)),
    number("ax", 0, 0xFFFF, &InterruptAnswer::ax),
    required(number("answer_ax", 0, 0xFFFF, &InterruptAnswer::answer_ax)),
};

// A drive's forced free-space answer: registers = { ax, bx, cx, dx }.
const Rules<DriveProfile> kRegisterRules = {
    number("ax", 0, 0xFFFF, &DriveProfile::space_ax),
    number("bx", 0, 0xFFFF, &DriveProfile::space_bx),
    number("cx", 0, 0xFFFF, &DriveProfile::space_cx),
    number("dx", 0, 0xFFFF, &DriveProfile::space_dx),
};

// [drives.X]: the path is read as given and made real once the whole table has been checked.
const Rules<DriveProfile> kDriveRules = {
    {"path", [](Reader& r, DriveProfile& d, const toml::node& n,
                const std::string& k) { return r.text(n, k, d.host_dir); }},
    {"image", [](Reader& r, DriveProfile& d, const toml::node& n,
                 const std::string& k) { return r.text(n, k, d.image_file); }},
    number("partition", 1, 4, &DriveProfile::partition),
    {"kind",
     [](Reader& r, DriveProfile& d, const toml::node& n, const std::string& k) {
         std::string s;
         if (!r.text(n, k, s)) return false;
         if (!machine_parse_drive_kind(s.c_str(), d.kind))
             return r.fail(n, k, "expected \"fixed\", \"removable\", \"cdrom\" or \"remote\"");
         return true;
     }},
    flag("no_disk", &DriveProfile::no_disk),
    flag("write_protected", &DriveProfile::write_protected),
    number("capacity", 0, INT64_MAX, &DriveProfile::capacity),
    number("free", 0, INT64_MAX, &DriveProfile::free),
    {"registers",
     [](Reader& r, DriveProfile& d, const toml::node& n, const std::string& k) {
         d.force_space = true;
         return section(r, n, k, kRegisterRules, d);
     }},
};

bool read_drive(Reader& r, const toml::node& node, const std::string& key, DriveProfile& drive) {
    drive = DriveProfile{};
    drive.present = true;
    if (!section(r, node, key, kDriveRules, drive)) return false;
    if (drive.capacity >= 0 && drive.free > drive.capacity)
        return r.fail(node, key + ".free", "more free space than capacity");
    const toml::node* path = node.as_table()->get("path");
    if (const toml::node* image = node.as_table()->get("image")) {
        if (path) return r.fail(*path, key + ".path", "a drive has a path or an image, not both");
        if (drive.capacity >= 0 || drive.free >= 0)
            return r.fail(node, key + (drive.free >= 0 ? ".free" : ".capacity"),
                          "an image's own size counts");
        std::string given = drive.image_file, problem;
        if (!machine_resolve_image(given, r.base_dir, drive.image_file, problem))
            return r.fail(*image, key + ".image", problem);
        return true;
    }
    if (drive.partition) return r.fail(node, key + ".partition", "only for a drive on an image");
    if (!path) {
        if (!drive.no_disk)
            return r.fail(node, key + ".path", "missing (only a drive with no disk may have none)");
        return true;
    }
    std::string given = drive.host_dir, problem;
    if (!machine_resolve_host_dir(given, r.base_dir, drive.host_dir, problem))
        return r.fail(*path, key + ".path", problem);
    return true;
}

// [emulator]: program = "dosbox" (a name on PATH, or a path from the profile's folder), args = [...],
// time_limit = seconds (a day at most; 0, the default, for none).
const Rules<EmulatorProfile> kEmulatorRules = {
    {"program",
     [](Reader& r, EmulatorProfile& e, const toml::node& n, const std::string& k) {
         if (!r.text(n, k, e.program)) return false;
         if (e.program.empty()) return r.fail(n, k, "must not be empty");
         if (e.program.find('/') != std::string::npos && e.program[0] != '/')
             e.program = r.base_dir + "/" + e.program;
         return true;
     },
     true},
    {"args", [](Reader& r, EmulatorProfile& e, const toml::node& n,
                const std::string& k) { return r.texts(n, k, "expected a list of strings", e.args); }},
    number("time_limit", 0, 86400, &EmulatorProfile::time_limit),
};

const Rules<MachineProfile> kProfileRules = {
    part("dos", kDosRules),
    part("memory", kMemoryRules),
    part("xms", kXmsRules, &MachineProfile::xms),
    part("ems", kEmsRules, &MachineProfile::ems),
    part("cpu", kCpuRules),
    part("keyboard", kKeyboardRules),
    part("bios", kBiosRules),
    part("video", kVideoRules, &MachineProfile::video),
    part("ports", kPortRules),
    part("cdrom", kCdRomRules, &MachineProfile::cdrom),
    part("network", kNetworkRules, &MachineProfile::network),
    part("resident", kResidentRules),
    part("emulator", kEmulatorRules, &MachineProfile::emulator),
    {"interrupt",
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
         const auto* array = n.as_array();
         if (!array || !array->is_array_of_tables())
             return r.fail(n, k, "expected [[interrupt]] tables with number, ax and answer_ax");
         m.interrupts.clear();
         for (const auto& item : *array) {
             InterruptAnswer answer;
             if (!section(r, item, k, kInterruptRules, answer)) return false;
             m.interrupts.push_back(answer);
         }
         return true;
     }},
    {"drives",
     [](Reader& r, MachineProfile& m, const toml::node& n, const std::string& k) {
         const auto* table = n.as_table();
         if (!table) return r.fail(n, k, "expected a table of drives");
         bool first = true;
         for (auto&& [letter, drive] : *table) {
             std::string name(letter.str());
             std::string key = k + "." + name;
             if (name == "write_behind") {
                 if (!r.boolean(drive, key, m.write_behind)) return false;
                 continue;
             }
             if (first) m.drives = {}; // a profile's drive list is the whole map
             first = false;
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

// The checks between keys, once every key has been read.
bool check_profile(Reader& r, const toml::table& root, const MachineProfile& m) {
    uint32_t conventional = static_cast<uint32_t>(m.conventional_kb) * 1024;
    if (m.free_bytes > conventional)
        return r.fail_at(r.notes->free_line, "memory.free_bytes", "more than the conventional memory");
    // DOS's block ends at 0300h; the images' blocks must leave the running program some memory.
    uint32_t chain_end = 0x0300;
    for (const ResidentImage& image : m.resident_images)
        chain_end += 0x11 + (uint32_t{image.offset} + image.text.size() + 15) / 16;
    if (chain_end + 0x100 > uint32_t{m.conventional_kb} * 64)
        return r.fail_at(r.notes->images_line, "resident.images", "more than fits in conventional memory");
    if (m.ems.free_pages > m.ems.total_pages) {
        const toml::node* n = root.at_path("ems.free_pages").node();
        return r.fail_at(n ? n->source().begin.line : 1, "ems.free_pages",
                         "more free pages than total pages");
    }
    return true;
}

bool read_profile(Reader& r, const toml::table& root, MachineProfile& m) {
    // Presence keys of [cdrom] win over what the drive list implies, whatever their order.
    if (const auto* cd = root.get("cdrom"); cd && cd->as_table() && cd->as_table()->contains("present"))
        r.notes->cdrom_present_set = true;
    return walk(r, root, "", kProfileRules, m) && check_profile(r, root, m);
}

} // namespace

bool machine_parse_toml(const char* text, const char* name, const char* base_dir, MachineProfile& profile,
                        LoadNotes& notes, std::string& error) {
    Reader r;
    r.file = name;
    r.base_dir = base_dir;
    r.notes = &notes;
    toml::table root;
    if (!toml_read(text, name, "machine profile", root, error)) return false;
    MachineProfile m = machine_default();
    m.source = name;
    if (!read_profile(r, root, m)) {
        error = r.error;
        return false;
    }
    profile = std::move(m);
    return true;
}
