/*
 * Connects the script names of function-valued built-ins with their C++ handlers and enters them
 * in a project on request. One constant table holds the name, type and handler of each, and
 * register_function_builtins passes a chosen stretch of it to register_builtin. Callers pick that
 * stretch by the names at its two ends, so the order of the table is part of the contract: moving
 * an entry can change which call registers it, or whether it is registered at all. No handler runs
 * here, and nothing is remembered between calls.
 */
#include "builtins/builtin_table.h"

#include "builtins/action_functions.h"
#include "builtins/date_functions.h"
#include "builtins/file_functions.h"
#include "builtins/launch_functions.h"
#include "builtins/system_queries.h"
#include "builtins/text_functions.h"
#include "script/selection.h"

#include <cstring>

namespace {

// One row of the table. The type is handed to register_builtin together with the handler, so it
// has to agree with what the handler leaves in self: a text for kVarQString, for instance, as with
// @STRUPR, or a number for kVarInteger, as with @STRLEN.
struct FunctionBuiltin {
    const char* name;
    uint16_t type;
    VariableHandler handler;
};

// In the order they are registered.
constexpr FunctionBuiltin kFunctions[] = {
    {"@TEXTFORMAT", kVarInteger, b_textformat},
    {"@DRIVECDROM", kVarInteger, b_drivecdrom},
    {"@BACKGROUNDMODE", kVarInteger, b_backgroundmode},
    {"@RGB", kVarInteger, b_rgb},
    {"@ASSIGN", kVarAction, b_assign},
    {"@INTAH", kVarInteger, b_intah},
    {"@INTAL", kVarInteger, b_intal},
    {"@EGAMAJOR", kVarInteger, b_egamajor},
    {"@EGAMINOR", kVarInteger, b_egaminor},
    {"@DOSAPPEND", kVarInteger, b_dosappend},
    {"@DOSASSIGN", kVarInteger, b_dosassign},
    {"@DISPLAYSYS", kVarInteger, b_displaysys},
    {"@DOSKEY", kVarInteger, b_doskey},
    {"@DRIVERSYS", kVarInteger, b_driversys},
    {"@GRAFTBL", kVarInteger, b_graftbl},
    {"@KEYBCOM", kVarInteger, b_keybcom},
    {"@NLSFUNC", kVarInteger, b_nlsfunc},
    {"@DOSPRINT", kVarInteger, b_dosprint},
    {"@DOSSHARE", kVarInteger, b_dosshare},
    {"@DOSVERIFY", kVarInteger, b_dosverify},
    {"@XMA2EMS", kVarInteger, b_xma2ems},
    {"@WINDOWSEXIT", kVarInteger, b_windowsexit},
    {"@WINEXIT", kVarInteger, b_winexit},
    {"@WINDOWSEXITEXEC", kVarInteger, b_windowsexitexec},
    {"@WINEXITEXEC", kVarInteger, b_winexitexec},
    {"@ADDFONT", kVarInteger, b_addfont},
    {"@REMOVEFONT", kVarInteger, b_removefont},
    {"@LANVENDOR", kVarInteger, b_lanvendor},
    {"@LANMAJOR", kVarInteger, b_lanmajor},
    {"@LANMINOR", kVarInteger, b_lanminor},
    {"@MACHINENUM", kVarInteger, b_machinenum},
    {"@MACHINENAME", kVarQString, b_machinename},
    {"@STRUPR", kVarQString, b_strupr},
    {"@STRLWR", kVarQString, b_strlwr},
    {"@COM", kVarInteger, b_com},
    {"@LPT", kVarInteger, b_lpt},
    {"@BOOTDRIVE", kVarDrive, b_bootdrive},
    {"@CRCFILE", kVarInteger, b_crcfile},
    {"@FILECRC", kVarInteger, b_filecrc},
    {"@WRITE", kVarAction, b_write},
    {"@MKDIR", kVarInteger, b_mkdir},
    {"@READLN", kVarInteger, b_readln},
    {"@MCBSIGNATURE", kVarInteger, b_mcbsignature},
    {"@REMOVABLE", kVarInteger, b_removable},
    {"@EXISTS", kVarInteger, b_exists},
    {"@DIREXISTS", kVarInteger, b_direxists},
    {"@DISKSIZE", kVarInteger, b_disksize},
    {"@DISKFREE", kVarInteger, b_diskfree},
    {"@SYSTEM", kVarInteger, b_system},
    {"@SPAWN", kVarInteger, b_spawn},
    {"@DRIVEEXISTS", kVarInteger, b_driveexists},
    {"@DRIVESIZE", kVarInteger, b_drivesize},
    {"@DRIVEFREE", kVarInteger, b_drivefree},
    {"@DRIVEREMOTE", kVarInteger, b_driveremote},
    {"@EXIT", kVarAction, b_exit},
    {"@LOCALWINDOW", kVarAction, b_localwindow},
    {"@FLUSHOPTIONS", kVarAction, b_flush_options},
    {"@SETOPTION", kVarAction, b_set_option},
    {"@CLEAROPTION", kVarAction, b_clear_option},
    {"@FLUSHGROUPS", kVarAction, b_flush_groups},
    {"@SETGROUP", kVarAction, b_set_group},
    {"@CLEARGROUP", kVarAction, b_clear_group},
    {"@REBOOT", kVarAction, b_reboot},
    {"@FILEATTR", kVarInteger, b_fileattr},
    {"@CHMOD", kVarInteger, b_chmod},
    {"@COPY", kVarAction, b_copy},
    {"@RENAME", kVarAction, b_rename},
    {"@DELETE", kVarInteger, b_delete},
    {"@EVAL", kVarInteger, b_eval},
    {"@MOVE", kVarAction, b_move},
    {"@MOVECSTR", kVarAction, b_movecstr},
    {"@MOVECCSTR", kVarAction, b_moveccstr},
    {"@RETURNVALUE", kVarAction, b_returnvalue},
    {"@DLGCTRLSIZE", kVarAction, b_dlgctrlsize},
    {"@SCRIPTLINE", kVarInteger, b_scriptline},
    {"@MIN", kVarInteger, b_min},
    {"@MAX", kVarInteger, b_max},
    {"@STRLEN", kVarInteger, b_strlen},
    {"@FLUSHKEYBOARD", kVarAction, b_flushkeyboard},
    {"@FILESIZE", kVarInteger, b_filesize},
    {"@FILEDATE", kVarInteger, b_filedate},
    {"@SYSTEMDATE", kVarInteger, b_systemdate},
    {"@STRTODATE", kVarInteger, b_strtodate},
    {"@DATETOSTR", kVarQString, b_datetostr},
    {"@SETENV", kVarAction, b_setenv},
    {"@GETENV", kVarQString, b_getenv},
    {"@STRHEAD", kVarQString, b_strhead},
    {"@STRTAIL", kVarQString, b_strtail},
    {"@STRMID", kVarQString, b_strmid},
    {"@STRDEL", kVarQString, b_strdel},
    {"@STRINDEX", kVarByte, b_strindex},
    {"@STRFIND", kVarInteger, b_strfind},
    {"@STRRFIND", kVarInteger, b_strrfind},
    {"@STRTOKEN", kVarQString, b_strtoken},
    {"@STRTOINT", kVarInteger, b_strtoint},
    {"@PROGRAMMANAGER", kVarInteger, b_programmanager},
    {"@SETINI", kVarInteger, b_setini},
    {"@GETINI", kVarQString, b_getini},
    {"@WINSCREENCAPS", kVarInteger, b_winscreencaps},
    {"@WINEXEC", kVarInteger, b_winexec},
};

} // namespace

// Registers the entries from first to last, both included, in table order. With "@COM" and
// "@BOOTDRIVE" that gives @COM, @LPT and @BOOTDRIVE; the same name twice registers that one entry.
// Neither name may be null, since both can reach strcmp.
void register_function_builtins(Project& project, const char* first, const char* last) {
    bool inside = false;
    for (const FunctionBuiltin& f : kFunctions) {
        // Names must match exactly, with the @ and in upper case. If first is not in the table,
        // inside stays false and nothing is registered, without any report.
        if (std::strcmp(f.name, first) == 0) inside = true;
        if (!inside) continue;
        register_builtin(project, f.name, f.type, f.handler);
        // Tested after registering, so that last itself is included, and only once inside the
        // stretch. A last that is misspelt or stands before first is therefore never met, and
        // registration runs on to the end of the table.
        if (std::strcmp(f.name, last) == 0) return;
    }
}
