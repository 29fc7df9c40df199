// The version banner of -v: plain text on standard output, before the screen is touched.
#pragma once

[[noreturn]] void show_version();

// "PAKVERO 3.30.05".
const char* version_text();
