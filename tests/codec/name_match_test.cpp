#include "codec/name_match.h"

#include <gtest/gtest.h>

namespace {

TEST(NameMatch, EightDotThreeWildcardRule) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "X", true},
        {"*", "X", true},
        {"*.TXT", "readme.txt", true},
        {"*.TXT", "README.DOC", false},
        {"READ*.*", "README.TXT", true},
        {"READ*.*", "REA.TXT", false},
        {"AB??", "ABCD", true},
        {"AB??", "AB", false}, // a "?" short of the field's end needs a character
        {"AB??", "ABC", false},
        {"AB??", "ABCDE", false},
        {"AB??????", "AB", true}, // question marks up to the eighth position match nothing too
        {"AB??????.*", "ABCDEFGH.X", true},
        {"A?C.T?T", "ABC.TXT", true},
        {"A?C.T?T", "ABC.TX", false},
        {"A?C.T??", "ABC.TX", true},
        {"ABC", "ABC", true},
        {"ABC", "ABC.TXT", false}, // an empty extension matches only an empty one
        {"ABC.*", "ABC", true},
        {"ABC", "ABCD", false},
        {"?", "", false},
        {"????????", "", true},
        {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true}, // only eight characters count
        {".TXT", "A.TXT", false},
    };
    for (const auto& c : cases) {
        char pb[9], pe[4], nb[9], ne[4];
        split_83(c.pattern, pb, pe);
        split_83(c.name, nb, ne);
        EXPECT_EQ(match_83(pb, pe, nb, ne), c.match) << c.pattern << " against " << c.name;
    }
}

TEST(NameMatch, SplitCutsToEightAndThree) {
    char b[9], e[4];
    split_83("LONGFILENAME.TEXT", b, e);
    EXPECT_STREQ(b, "LONGFILE");
    EXPECT_STREQ(e, "TEX");
    split_83("NOEXT", b, e);
    EXPECT_STREQ(b, "NOEXT");
    EXPECT_STREQ(e, "");
}

} // namespace
