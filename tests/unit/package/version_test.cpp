#include <gtest/gtest.h>

#include "package/version.h"

namespace {

struct VersionCase {
    const char* a;
    const char* b;
    int sign;
};

const VersionCase kCases[] = {
    {"31.0.6", "31.0.6", 0},
    {"031.0.6", "31.0.6", 0},
    {"1.2", "1.10", -1},
    {"1.2", "1.2.0", -1},   // one more component is greater, even a 0
    {"1.2.0", "1.2", 1},
    {".5", "0.5", 0},       // a leading dot reads as 0
    {"..5", "0.0.5", 0},
    {"1..2", "1.2", 0},     // a second dot after a number adds nothing
    {"1.2a", "1.2", 1},     // no letter counts as 0
    {"1.2a", "1.2b", -1},
    {"1.2b3a", "1.2.3a", 0}, // numbers 1,2,3 both; the last letter wins
    {"1.2a3b", "1.2.3a", 1},
    {"v2", "1", 1},
    {"", "", 0},
    {"", "0", -1},
    {"2.0 (b)", "2.0 (a)", 1},
    {"99999999999999999999999", "1", 1},
};

TEST(VersionComparison, Table) {
    for (const auto& c : kCases) {
        int got = pkg::CompareVersions(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
}

}  // namespace
