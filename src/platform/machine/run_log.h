// The record of an installation. PAKVERO_LOG names a host file that receives one line per event, each
// a JSON object, written as the run goes so that a run that dies leaves what it did. Every run starts
// the file afresh.
#pragma once

#include <string>
#include <vector>

// True when PAKVERO_LOG names a file.
bool run_log_active();
// Creates the file afresh; false with the reason when it cannot be (nothing to do without the setting).
bool run_log_start(std::string& error);
// Appends one line (a JSON object) and flushes it (starting the file if run_log_start has not). A line
// that cannot be written is reported once on the standard error stream and no further line is tried.
void run_log_line(const std::string& line);
// A dry run keeps every line in memory too, with or without the setting, for the plan it shows at the
// end.
void run_log_keep();
bool run_log_keeping();
const std::vector<std::string>& run_log_kept();
// Whether a line of the record was lost; the run then cannot end with status 0.
bool run_log_failed();
// The last line, {"event":"end","status":N}, comes from host_exit (platform/process.h).
// From a signal handler: the end line of a run stopped by the signal sig (SIGTERM, SIGHUP or SIGQUIT),
// {"event":"end","status":143,"stopped":"SIGTERM"} with the status a shell sees.
void run_log_stopped(int sig);
// Forgets the open file, so that the next line starts it afresh (tests that run twice in one process).
void run_log_close();

// A character below 80h as it stands in a JSON string: quote, backslash and control characters escaped.
void run_log_escape(std::string& json, unsigned char c);
// A DOS text (code page 437) as a JSON string, quotes included: the characters above 7Fh as UTF-8.
std::string run_log_dos_text(const char* text);

// The lines of a record written before (for an uninstall); false with the reason when it cannot be read.
bool run_log_read(const std::string& path, std::vector<std::string>& lines, std::string& error);

// The host file or directory that a DOS path names, as the run record gives it (on an image drive the
// image and the path inside it), "" when it names none.
std::string dos_host_path(const char* path);
