// The last-resort report, for when memory or the screen itself has failed: plain text on the standard
// error stream, one key, exit status 1.
#pragma once

[[noreturn]] void fatal_stop(const char* text);
