// The block handlers the compiler's main loop dispatches to, and the statement handlers they share.
//
// Every block handler is called with the script handle and the Project right after the main loop has
// read the opening keyword. It reads its block up to and including the closing keyword and returns
// false; or, on meeting @Goto inside the block, it pushes the @Goto back (unget_token(kTokGoto)) and
// returns true, so that the main loop keeps the block open while it jumps.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

// @DefineProject ... @EndProject
bool define_project(DosHandle handle, Project& project);
// @DefineDisk ... @EndDisk (with its @BeginLib ... @EndLib and @File entries)
bool define_disk(DosHandle handle, Project& project);

// @GetOutDrive ... @EndOutDrive
bool get_out_drive(DosHandle handle, Project& project);
// @GetSubdir / @GetDir ... @EndSubdir
bool get_subdir(DosHandle handle, Project& project);
// @GetGroups ... @EndGroups
bool get_groups(DosHandle handle, Project& project);
// @GetOption ... @EndOption
bool get_option(DosHandle handle, Project& project);
// @GetString / @GetQString ... @EndString
bool get_string(DosHandle handle, Project& project);
// @GetInteger ... @EndInteger
bool get_integer(DosHandle handle, Project& project);

// @SetAutoexec ... @EndAutoexec
bool set_autoexec(DosHandle handle, Project& project);
// @SetConfig ... @EndConfig
bool set_config(DosHandle handle, Project& project);

// @DefineVars ... @EndVars is declare_block (script/variables.h).

// @Display / @Welcome ... @EndDisplay / @EndWelcome
bool display_block(DosHandle handle, Project& project);
// @Simulate ... @EndSimulate
bool simulate_block(DosHandle handle, Project& project);

// The general statement handler: variable references and built-in calls, labels, @ChDir, @ChDrive,
// @RmDir, @Abort; with display set also the text items of a display (a variable's value, @@, bare
// words, numbers, quoted strings, @Cls, @Pause, @GetCwd). code is the token just read (its texts in
// lexer.token_text / token_number). 1 when it took the token, 0 otherwise.
int general_statement(DosHandle handle, Project& project, int code, int display);

// The compiler's shared 500-byte text buffer (tag "compile: temp str"), allocated on first use.
constexpr int kTempTextSize = 500;
char* compile_temp_text();
