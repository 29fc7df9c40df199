/*
 * Packs the strings one after another into a static buffer that must outlive each call, and takes
 * room only once DOS has accepted a string.
 */
#include "files/env_store.h"

#include "platform/dos/dos.h"
#include "runtime/fatal.h"

#include <cstdio>
#include <cstring>

namespace {

struct EnvStore {
    char text[kEnvStoreSize];
    size_t used;
};

EnvStore& env_store() {
    static EnvStore store{};
    return store;
}

} // namespace

int putenv_store(const char* text) {
    EnvStore& store = env_store();
    size_t length = std::strlen(text);
    // The sum leaves out the closing zero: with 500 bytes used, 11 characters still fit (512 with
    // the zero) and 12 are fatal.
    if (length + store.used >= kEnvStoreSize) {
        char message[120];
        std::snprintf(message, sizeof message,
                      "Maximum total length of all @PutEnv() strings must be\nless than %d bytes",
                      static_cast<int>(kEnvStoreSize));
        fatal_stop(message);
    }
    char* entry = store.text + store.used;
    std::memcpy(entry, text, length + 1);
    int result = dos_putenv(entry);
    // After a refused call the next string overwrites this one.
    if (result == 0) store.used += length + 1;
    return result;
}

size_t putenv_store_used() {
    return env_store().used;
}

void putenv_store_forget() {
    env_store().used = 0;
}
