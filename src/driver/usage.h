// What --help and --version print: plain text on standard output, before the screen is touched.
#pragma once

[[noreturn]] void show_usage();
[[noreturn]] void show_short_version();
