// The closing page of an installation: the rest of the @Finish block, read after the files are in
// place. It may start one program in place of the installer with @Execute.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

// Runs the block from where compilation stopped up to @EndFinish; nothing when the script had no
// @Finish. close_codec releases the decompressor's buffers first. The handle may have been closed by
// the installation (kNoHandle): the file is then opened again and the handle given back. Does not
// return after a successful @Execute.
void run_finish(DosHandle& handle, Project& project, void (*close_codec)());

// How @Execute replaces the installer with the program file at the DOS path program, which receives
// name and arguments: returns only when the program could not be started, having recorded the DOS
// error. Tests put in their own; null restores the virtual PC's.
using ExecReplace = void (*)(const char* program, const char* name, const char* arguments);
void set_exec_replace(ExecReplace replace);
