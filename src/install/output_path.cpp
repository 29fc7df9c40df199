/*
 * Builds an entry's output path in the caller's buffer, cutting it to the given size.
 */
#include "install/output_path.h"

#include "script/variables.h"

#include <cstdio>

char* output_path(const Project& project, const FileEntry& entry, char* out, size_t size) {
    const char* name = entry.out_name ? entry.out_name : entry.name;
    if (entry.flags & kEntryAbsolute) {
        std::snprintf(out, size, "%s", name ? name : "");
        return out;
    }
    char drive = project.outdrive_var ? static_cast<char>(project.outdrive_var->char_value) : '@';
    const char* subdir = project.subdir_var && project.subdir_var->text ? project.subdir_var->text : "\\";
    // No separator is added, so the directory must end in one: "\APP\" and "A.TXT" on D give
    // "D:\APP\A.TXT".
    std::snprintf(out, size, "%c:%s%s", drive, subdir, name ? name : "");
    return out;
}
