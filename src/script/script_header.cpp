#include "script/lexer.h"
#include "script/reader.h"
#include "script/script_file.h"
#include "ui/prompts.h"
#include "ui/window.h"

#include <cstring>
#include <initializer_list>

namespace {

[[noreturn]] void stop(std::initializer_list<const char*> lines) {
    for (const char* line : lines) wputs(error_box, "%s", line);
    wait_for_esc(error_box);
    terminate_run(1);
}

// The start of an executable image where the script should begin: the handle stood at offset 0
// because the image-length slot was never filled in. A DOS image begins with "MZ", ours with the
// ELF magic, which the lexer reads as the character 7Fh followed by the word "ELF".
bool is_image_start(DosHandle handle, Project& project, int code) {
    if (code == kTokWord && std::strncmp(lexer.token_text, "MZ", 2) == 0) return true;
    if (code == kTokName && static_cast<unsigned char>(lexer.token_text[0]) == 0x7F &&
        lexer.token_text[1] == 0)
        return get_token(handle, project, 1) == kTokWord && std::strncmp(lexer.token_text, "ELF", 3) == 0;
    return false;
}

} // namespace

ScriptExtent check_script_header(DosHandle handle, Project& project) {
    ScriptExtent extent{};
    extent.start = reader_tell(handle);
    int code = get_token(handle, project, 1);
    if (code == kTokScriptSize) {
        int32_t size = get_number(project, handle, "@CRC", 0, kNumberMax);
        extent.end = extent.start + uint32_t(size);
        // The allowance still counts down from its start value: from here it ends the input exactly
        // size bytes after the "@".
        int64_t allowance = int64_t(script_reader.allowance) + size - kStartAllowance;
        if (allowance > kResetAllowance) allowance = kResetAllowance;
        script_reader.allowance = int32_t(allowance);
        return extent;
    }
    if (is_image_start(handle, project, code))
        stop({"Before you run the self-extracting version of PAKVERO.EXE",
              "you must combine PAKVERO.EXE PAKVERO.DAT and a library file", "using BINDLER.EXE", ""});
    stop({"This combined installation file is corrupted."});
}
