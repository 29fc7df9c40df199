/*
 * Tests directory searches: a pattern and an attribute mask start one, and the record it fills is
 * handed back to get each further name. find_all runs a search to its end and gathers the names in
 * a set, so the cases do not depend on the order in which the host lists them. The remaining tests
 * keep records by hand to check what happens to a search that has ended, was copied, was never
 * started or was abandoned.
 */
#include "dos_fixture.h"

#include <cstring>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

using DosFind = DosMachine;

// Collects the names a search gives until it fails, and expects that failure to be NoMoreFiles. A
// search that fails at its start gives an empty set, and its error goes to first when the caller
// asks for it.
std::set<std::string> find_all(const char* pattern, uint8_t attrs, DosError* first = nullptr) {
    std::set<std::string> names;
    DosFindRecord r{};
    DosError e = dos_find_first(pattern, attrs, r);
    if (first) *first = e;
    if (e != DosError::None) return names;
    while (e == DosError::None) {
        names.insert(r.name);
        e = dos_find_next(r);
    }
    EXPECT_EQ(e, DosError::NoMoreFiles);
    return names;
}

TEST_F(DosFind, WildcardsAndAttributeFilter) {
    fs::create_directory(c.sub("SUB"));
    put(c.sub("SUB/readme.txt"), "12345");
    put(c.sub("SUB/SETUP.EXE"), "x");
    put(c.sub("SUB/NOEXT"), "x");
    put(c.sub("SUB/HIDDEN.TXT"), "x");
    put(c.sub("SUB/SYS.TXT"), "x");
    put(c.sub("SUB/RO.TXT"), "x");
    put(c.sub("SUB/long name.txt"), "x");
    fs::create_directory(c.sub("SUB/INNER"));
    ASSERT_EQ(dos_set_attr("C:\\SUB\\HIDDEN.TXT", kAttrHidden), DosError::None);
    ASSERT_EQ(dos_set_attr("C:\\SUB\\SYS.TXT", kAttrSystem), DosError::None);
    ASSERT_EQ(dos_set_attr("C:\\SUB\\RO.TXT", kAttrReadOnly), DosError::None);

    using Names = std::set<std::string>;
    struct Case {
        const char* pattern;
        uint8_t attrs;
        Names names;
    } cases[] = {
        {"C:\\SUB\\*.*", 0, {"README.TXT", "SETUP.EXE", "NOEXT", "RO.TXT"}},
        {"C:\\SUB\\*.TXT", kAttrHidden, {"README.TXT", "HIDDEN.TXT", "RO.TXT"}},
        {"C:\\SUB\\*.TXT", kAttrSystem | kAttrHidden, {"README.TXT", "HIDDEN.TXT", "SYS.TXT", "RO.TXT"}},
        {"C:\\SUB\\*.*", kAttrDirectory, {".", "..", "INNER", "README.TXT", "SETUP.EXE", "NOEXT", "RO.TXT"}},
        {"C:\\SUB\\*", 0, {"NOEXT"}},
        {"c:/sub/?????.*", 0, {"SETUP.EXE", "NOEXT", "RO.TXT"}},
        {"C:\\SUB\\readme.txt", 0, {"README.TXT"}},
        {"C:\\SUB\\HIDDEN.TXT", 0, {}},
        {"C:\\SUB\\INNER", kAttrDirectory, {"INNER"}},
    };
    for (const Case& k : cases) EXPECT_EQ(find_all(k.pattern, k.attrs), k.names) << k.pattern;

    DosFindRecord r{};
    ASSERT_EQ(dos_find_first("C:\\SUB\\README.*", 0, r), DosError::None);
    EXPECT_STREQ(r.name, "README.TXT");
    uint32_t size = r.size; // the record is packed: no reference to its fields
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(r.attr, kAttrArchive);
    EXPECT_NE(r.date, 0);
}

TEST_F(DosFind, ErrorsAndStaleRecords) {
    DosError e = DosError::None;
    find_all("C:\\NODIR\\*.*", 0, &e);
    EXPECT_EQ(e, DosError::PathNotFound);
    find_all("C:\\*.XYZ", 0, &e);
    EXPECT_EQ(e, DosError::NoMoreFiles);

    put(c.sub("A.TXT"), "a");
    put(c.sub("B.TXT"), "b");
    DosFindRecord r{};
    ASSERT_EQ(dos_find_first("C:\\*.TXT", 0, r), DosError::None);
    // The copy refers to the same search as r. When r has run to the end, the copy cannot go on
    // from B.TXT, although it was taken before that name was given.
    DosFindRecord copy = r;
    ASSERT_EQ(dos_find_next(r), DosError::None);
    EXPECT_EQ(dos_find_next(r), DosError::NoMoreFiles);
    EXPECT_EQ(dos_find_next(copy), DosError::NoMoreFiles); // its search is over
    DosFindRecord forged{};
    // The reserved bytes lie in the program's memory and may hold anything, so a record that names
    // no running search must end like a finished one.
    std::memset(forged.reserved, 0xFF, sizeof forged.reserved);
    EXPECT_EQ(dos_find_next(forged), DosError::NoMoreFiles);
}

// Programs start searches and abandon them; the oldest give way, the newest still work.
TEST_F(DosFind, AbandonedSearchesDoNotPileUp) {
    put(c.sub("A.TXT"), "a");
    put(c.sub("B.TXT"), "b");
    DosFindRecord first{}, r{};
    ASSERT_EQ(dos_find_first("C:\\*.TXT", 0, first), DosError::None);
    // Far more searches than are kept at once, each left after its first name. The last still has
    // B.TXT to give, while the first has lost its place and reports the end.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(dos_find_first("C:\\*.TXT", 0, r), DosError::None);
    EXPECT_EQ(dos_find_next(r), DosError::None);
    EXPECT_EQ(dos_find_next(first), DosError::NoMoreFiles);
}

} // namespace
