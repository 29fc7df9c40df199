#include "files/env_store.h"
#include "platform/dos/dos.h"
#include "runtime/exit_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "NAME=" and a value, length characters in all.
std::string entry(const char* name, size_t length) {
    std::string text = std::string(name) + "=";
    return text + std::string(length - text.size(), 'x');
}

const char* const kFull = "\n\nFATAL ERROR:Maximum total length of all @PutEnv() strings must be\n"
                          "less than 512 bytes\n\n";

} // namespace

TEST(EnvStore, StringsReachTheEnvironmentUntilTheTotalWouldReach512) {
    size_t used = putenv_store_used();
    ASSERT_EQ(putenv_store("PAKVERO_ONE=first"), 0);
    EXPECT_STREQ(dos_getenv("PAKVERO_ONE"), "first");
    EXPECT_EQ(putenv_store_used(), used + 18);
    used = putenv_store_used();

    // A string that brings the total to 512 is refused...
    std::string over = entry("PAKVERO_TWO", kEnvStoreSize - used);
    Ending end = run_to_end([&] { putenv_store(over.c_str()); });
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.err, kFull);
    EXPECT_EQ(dos_getenv("PAKVERO_TWO"), nullptr);
    EXPECT_EQ(putenv_store_used(), used);

    // ...one that brings it to 511 is taken, its zero filling the store...
    std::string fits = entry("PAKVERO_TWO", kEnvStoreSize - 1 - used);
    ASSERT_EQ(putenv_store(fits.c_str()), 0);
    EXPECT_EQ(putenv_store_used(), kEnvStoreSize);
    EXPECT_EQ(std::string(dos_getenv("PAKVERO_TWO")), fits.substr(12));
    EXPECT_STREQ(dos_getenv("PAKVERO_ONE"), "first"); // earlier strings stay where they were

    // ...and then nothing more goes in.
    end = run_to_end([] { putenv_store("P="); });
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.err, kFull);
}
