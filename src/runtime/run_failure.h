// Why a run failed, outside the screen: the message of the box that ended it, one line on the standard
// error stream once the screen is restored ("line 33: \"BIN\" was not expected"), and an "error" line in
// the run record. Only the first failure of a run counts: it is the cause, what follows comes of it.
#pragma once

// message is a DOS text (code page 437), its lines separated by '\n'; script_line is the line of the
// publisher's script (0 for none). said: the message is already on the standard error stream.
void note_failure(const char* message, unsigned long script_line, bool said = false);
bool failure_noted();

// The exit path: writes the noted failure's line to the standard error stream, unless it was said or
// the status is 0 (the run went on after it and ended in order).
void report_failure(int status);

// The failure line as it is written: "line 33: ..." or the message alone, in UTF-8 on one line.
const char* failure_line();
