// Test support for the file built-ins: the drives of a small PC, all scratch folders. C: is the scratch
// directory itself (the script lives there), D: the folder d inside it, E: the folder e, write-protected;
// A: a floppy drive without a disk. Outside D: lies OUTSIDE.TXT, which no call on D: may reach.
#pragma once

#include "builtin_script.h"
#include "runtime/critical_error.h"

#include <filesystem>
#include <fstream>

class FileScript : public BuiltinScript {
  protected:
    void SetUp() override {
        BuiltinScript::SetUp();
        std::filesystem::create_directories(dir.sub("d"));
        std::filesystem::create_directories(dir.sub("e"));
        boot(std::string("[dos]\nstart = \"C:\\\\\"\n") + profile_extra() +
             "[drives.A]\nkind = \"removable\"\nno_disk = true\n"
             "[drives.C]\npath = \"@\"\n[drives.D]\npath = \"@/d\"\n"
             "[drives.E]\npath = \"@/e\"\nwrite_protected = true\n");
        dos_set_critical_handler(critical_error_handler);
        put("OUTSIDE.TXT", "outside");
    }
    virtual std::string profile_extra() { return ""; }

    // Host files, relative to the scratch directory ("d/X.TXT" is D:\X.TXT).
    void put(const std::string& relative, const std::string& content) {
        std::filesystem::path p = dir.sub(relative);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
    }
    std::string get(const std::string& relative) {
        std::ifstream in(dir.sub(relative), std::ios::binary);
        if (!in) return "<none>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool there(const std::string& relative) { return std::filesystem::exists(dir.sub(relative)); }
    // Empties D: and E: for the next case of a table; the folders stay, as the drives hold them open.
    void clear_d() {
        for (const char* folder : {"d", "e"}) {
            for (const auto& entry : std::filesystem::directory_iterator(dir.sub(folder)))
                std::filesystem::remove_all(entry.path());
        }
    }
    void attr(const char* dos_path, uint8_t value) {
        ASSERT_EQ(dos_set_attr(dos_path, value), DosError::None);
    }
    uint8_t attr_of(const char* dos_path) {
        uint8_t a = 0xFF;
        dos_get_attr(dos_path, a);
        return a;
    }
};
