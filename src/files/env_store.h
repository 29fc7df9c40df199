// The store for environment strings the script adds: 512 bytes in all, the process environment's
// entries point into it.
#pragma once

#include <cstddef>

constexpr size_t kEnvStoreSize = 512;

// text is "NAME=value". The result of the environment call (0 on success); a store that would reach
// kEnvStoreSize bytes is fatal.
int putenv_store(const char* text);
size_t putenv_store_used(); // bytes taken so far, each string with its zero
void putenv_store_forget(); // an empty store, as at the start of a run (tests)
