#include "driver/run.h"

#include <cstdio>

int pakvero_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::puts("PAKVERO");
    return 0;
}
