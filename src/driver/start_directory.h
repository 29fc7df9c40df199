// The directory the run started in, as the built-ins @STARTUPDRIVE and @STARTUPDIR give it back.
#pragma once

// "C:\\WORK\\": drive, colon and path of the current directory, upper case, always ending in a backslash
// (tag "main").
char* read_start_directory();
