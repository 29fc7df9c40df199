/*
 * Fills an emptied project with the built-in variables. Rows of the constant tables become
 * variables through create, function-valued names are added in runs from the function table, and
 * calls such as create_dos_values take their turn between those runs. The project has to be
 * cleared before the first variable goes in, and the variable pointers kept in it are set only
 * after that. The hooks for argument checks and operands are installed along the way.
 */
#include "builtins/create_builtins.h"

#include "builtins/builtin_table.h"
#include "builtins/check_arguments.h"
#include "builtins/file_functions.h"
#include "builtins/machine_values.h"
#include "builtins/system_queries.h"
#include "files/drive_table.h"
#include "script/check_script.h"
#include "script/expressions.h"
#include "script/reader.h"
#include "script/selection.h"
#include "script/strings.h"
#include "script/variables.h"

#include <cstring>

namespace {

// One variable that needs no handler. start is a number or a drive letter; rows of a text or
// directory type leave it 0, and a text they need is set afterwards, as for @STARTUPDIR.
struct PlainVariable {
    const char* name;
    uint16_t type;
    uint8_t flags;
    int32_t start;
};

constexpr uint8_t kRoSim = kVarReadOnly | kVarSimSettable;

// The names kept for compatibility with graphical systems: always empty or 0 here.
constexpr PlainVariable kWindowsNames[] = {
    {"@WINDOWSDIR", kVarDir, 0, 0},          {"@WINDIR", kVarDir, 0, 0},
    {"@WINSYSDIR", kVarDir, 0, 0},           {"@WINDOWSDRIVE", kVarDrive, 0, 0},
    {"@WINDRIVE", kVarDrive, 0, 0},          {"@WINSYSDRIVE", kVarDrive, 0, 0},
    {"@WINDOWSVERSION", kVarInteger, 0, 0},  {"@WINDOWSMAJOR", kVarInteger, 0, 0},
    {"@WINDOWSMINOR", kVarInteger, 0, 0},    {"@WINDOWSMODE", kVarInteger, 0, 0},
    {"@WINDOWSEMSFRAME", kVarInteger, 0, 0}, {"@WINVERSION", kVarInteger, 0, 0},
    {"@WINMAJOR", kVarInteger, 0, 0},        {"@WINMINOR", kVarInteger, 0, 0},
    {"@WINMODE", kVarInteger, 0, 0},         {"@WINEMSFRAME", kVarInteger, 0, 0},
    {"@DRIVERVERSION", kVarInteger, 0, 0},   {"@HORZSIZE", kVarInteger, 0, 0},
    {"@VERTSIZE", kVarInteger, 0, 0},        {"@HORZRES", kVarInteger, 0, 0},
    {"@VERTRES", kVarInteger, 0, 0},         {"@LOGPIXELSX", kVarInteger, 0, 0},
    {"@LOGPIXELSY", kVarInteger, 0, 0},      {"@BITSPIXEL", kVarInteger, 0, 0},
    {"@PLANES", kVarInteger, 0, 0},          {"@ASPECTX", kVarInteger, 0, 0},
    {"@ASPECTY", kVarInteger, 0, 0},         {"@ASPECTXY", kVarInteger, 0, 0},
    {"@SIZEPALETTE", kVarInteger, 0, 0},     {"@COLORRES", kVarInteger, 0, 0},
    {"@RASTERCAPS", kVarInteger, 0, 0},      {"@CURVECAPS", kVarInteger, 0, 0},
    {"@LINECAPS", kVarInteger, 0, 0},        {"@POLYGONALCAPS", kVarInteger, 0, 0},
    {"@TEXTCAPS", kVarInteger, 0, 0},
};

constexpr PlainVariable kRevision[] = {
    {"@PLATFORM", kVarInteger, 0, 1},
    {"@REVMAJOR", kVarInteger, 0, 3},
    {"@REVMINOR", kVarInteger, 0, 30},
    {"@REVSUB", kVarInteger, 0, 5},
};

// The read-only flag is on @FORMATALLOWED, @TRUE and @FALSE alone; the other rows are created with
// no flags.
constexpr PlainVariable kRunValues[] = {
    {"@IMMEDIATE", kVarInteger, 0, 0},       {"@FORMATALLOWED", kVarInteger, kVarReadOnly, 0},
    {"@INDISKBELL", kVarInteger, 0, 0},      {"@OUTDISKBELL", kVarInteger, 0, 0},
    {"@TRUE", kVarInteger, kVarReadOnly, 1}, {"@FALSE", kVarInteger, kVarReadOnly, 0},
};

constexpr PlainVariable kCompilerValues[] = {
    {"REQUIRES_HARDDISK", kVarInteger, 0, 0},      {"@ASSUMEHARDDISK", kVarInteger, 0, 0},
    {"@SCRIPTFILE", kVarQString, kVarReadOnly, 0}, {"SIMULATE", kVarInteger, 0, 0},
    {"@COMPLETIONBAR", kVarInteger, 0, 1},
};

// The type decides which member receives start: drives and bytes use char_value, every other type
// int_value. The pointer is returned so that the caller can keep it or give the variable a text.
Variable* create(Project& project, const PlainVariable& v) {
    Variable* var = insert_var(project, v.name, v.type, v.flags);
    if (v.type == kVarDrive || v.type == kVarByte)
        var->char_value = static_cast<uint8_t>(v.start);
    else
        var->int_value = v.start;
    return var;
}

// N comes from the array itself, so a row can be added to a table without changing a count.
template <size_t N> void create_all(Project& project, const PlainVariable (&table)[N]) {
    for (const PlainVariable& v : table) create(project, v);
}

} // namespace

void create_builtins(Project& project, char start_drive, const char* start_dir) {
    keep_dos_version();
    forget_kept_answers();
    reader_prepare();
    // project is a reference, so sizeof covers the whole object. Anything stored in it before this
    // line is lost, which is why no variable is created earlier.
    std::memset(&project, 0, sizeof project);
    set_check_argument_reader(read_arguments_for_check);

    create_all(project, kWindowsNames);
    // The same name as first and last registers a single entry.
    register_function_builtins(project, "@TEXTFORMAT", "@TEXTFORMAT");
    init_arg_save_area();
    create_all(project, kRevision);
    create_cdrom_values(project);
    register_function_builtins(project, "@DRIVECDROM", "@STRLWR");

    scan_drives();
    create_port_values(project);
    register_function_builtins(project, "@COM", "@LPT");

    // Five variables are also kept by pointer in the project, so they can be reached without a
    // search by name.
    project.outdrive_var = create(project, {"@OUTDRIVE", kVarDrive, 0, 0});
    project.indrive_var = create(project, {"@INDRIVE", kVarDrive, 0, 0});
    project.name_var = create(project, {"@NAME", kVarQString, 0, 0});
    project.version_var = create(project, {"@VERSION", kVarQString, 0, 0});
    project.subdir_var = create(project, {"@SUBDIR", kVarDir, 0, 0});
    // The cast keeps a letter above 127 from turning negative where char is signed; 'C' arrives as
    // 67.
    create(project, {"@STARTUPDRIVE", kVarDrive, kRoSim, static_cast<uint8_t>(start_drive)});
    set_var_text(*create(project, {"@STARTUPDIR", kVarDir, kRoSim, 0}), start_dir);

    create_all(project, kRunValues);
    register_function_builtins(project, "@BOOTDRIVE", "@BOOTDRIVE");
    create_memory_values(project);

    // A run takes in whatever the function table holds between its two names. An entry added
    // inside a run is registered without a change here, but one placed between two runs is not,
    // and moving an end name changes what its run covers.
    register_function_builtins(project, "@CRCFILE", "@MCBSIGNATURE");
    create_dos_values(project);
    register_function_builtins(project, "@REMOVABLE", "@DIREXISTS");
    create_netbios_value(project);
    register_function_builtins(project, "@DISKSIZE", "@DISKFREE");

    create_driver_values(project);

    register_function_builtins(project, "@SYSTEM", "@WINEXEC");
    forget_text_files();
    // The group and option tests of conditions, and the driver status read before every operand.
    use_selection_queries();
    set_operand_hook(reread_ems_status);
    create_all(project, kCompilerValues);
}
