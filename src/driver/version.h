// The version banner of -v: plain text on standard output, before the screen is touched.
#pragma once

[[noreturn]] void show_version();
