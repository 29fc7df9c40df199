/*
 * Hands the command line to pakvero_main, which never returns here.
 */
#include "driver/run.h"

int main(int argc, char** argv) {
    return pakvero_main(argc, argv);
}
