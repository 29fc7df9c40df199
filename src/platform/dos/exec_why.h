// Why the last program run gave no exit code (the -1 of @Spawn and @System): whoever fails to start it,
// or sees it end without one, says so here, and the run record takes it with the program's line.
#pragma once

#include <string>

void exec_note_why(const std::string& reason);
// The reason noted since the last call, "" for none; forgets it.
std::string exec_take_why();
