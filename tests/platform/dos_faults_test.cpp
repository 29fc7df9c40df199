/*
 * Arms a fault at the nth counted DOS operation and checks, for each n from 1 to 6, that the
 * earlier operations succeed, the nth gives the chosen error and, when sticky, the later ones fail
 * too.
 */
#include "dos_fixture.h"
#include "platform/dos/dos_faults.h"

namespace {

using DosFaults = DosMachine;

// The six counted operations, once each; opening, reading and closing are not counted.
std::vector<DosError> one_of_each() {
    std::vector<DosError> out;
    DosHandle h = kNoHandle;
    out.push_back(dos_create("C:\\A.TXT", 0, h));
    uint16_t done = 0;
    // A missing handle still adds an entry, so the result of operation n stays at index n - 1.
    out.push_back(h == kNoHandle ? DosError::InvalidHandle : dos_write(h, "abc", 3, done));
    out.push_back(h == kNoHandle ? DosError::InvalidHandle : dos_commit(h));
    if (h != kNoHandle) dos_close(h);
    DosHandle r = kNoHandle;
    if (dos_open("C:\\A.TXT", kOpenRead, r) == DosError::None) {
        char buffer[4];
        dos_read(r, buffer, 4, done);
        dos_close(r);
    }
    out.push_back(dos_rename("C:\\A.TXT", "C:\\B.TXT"));
    out.push_back(dos_replace("C:\\B.TXT", "C:\\C.TXT"));
    out.push_back(dos_delete("C:\\C.TXT"));
    return out;
}

TEST_F(DosFaults, TheNthOperationFailsAloneOrWithAllAfterIt) {
    dos_fault_arm(0);
    for (DosError e : one_of_each()) EXPECT_EQ(e, DosError::None);
    EXPECT_EQ(dos_fault_count(), 6u);
    for (uint32_t n = 1; n <= 6; ++n) {
        for (bool sticky : {false, true}) {
            // Cleared on the host, since a failed run leaves files behind; an old B.TXT, say,
            // would make the rename fail by itself.
            std::filesystem::remove(c.sub("A.TXT"));
            std::filesystem::remove(c.sub("B.TXT"));
            std::filesystem::remove(c.sub("C.TXT"));
            dos_fault_arm(n, DosError::FileExists, sticky);
            std::vector<DosError> got = one_of_each();
            EXPECT_EQ(got[n - 1], DosError::FileExists) << n;
            for (uint32_t i = 0; i < n - 1; ++i) EXPECT_EQ(got[i], DosError::None) << n << " " << i;
            if (sticky) {
                // After a failed create, write and commit report InvalidHandle here, not the armed
                // error.
                for (uint32_t i = n; i < 6; ++i) EXPECT_NE(got[i], DosError::None) << n << " " << i;
            }
        }
    }
    dos_fault_arm(0);
}

} // namespace
