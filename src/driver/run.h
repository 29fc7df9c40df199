// The run driver: the whole installation run, from the command line to the exit code.
#pragma once

int pakvero_main(int argc, char** argv);
