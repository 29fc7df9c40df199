// The plan of a dry run, told from the record the run kept: each file with its place, size and what
// happens to a file already there, the directories made, the start-up file changes as a line diff, the
// programs that would start, and the room taken on each drive. It goes to the standard output and into
// the record as plan_* lines.
#pragma once

void show_plan();
