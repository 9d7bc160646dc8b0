// The default fatal displays on the host write caption and text to stderr
// (on Windows they are message boxes, which a unit test cannot answer).

#include "base/fr_core.h"

#include <gtest/gtest.h>

TEST(FatalDisplayDeath, DefaultDisplaysWriteCaptionAndText) {
    EXPECT_EXIT(
        {
            InstallDefaultFatalDisplays("Keelhold Setup");
            Fatal("disk \xe9");
        },
        testing::ExitedWithCode(1), "^FATAL ERROR - Keelhold Setup: disk \xc3\xa9\n$");
    EXPECT_EXIT(
        {
            InstallDefaultFatalDisplays("Keelhold Setup");
            String text;
            text.FillW(0x20AC, 700); // longer than one conversion piece
            text.AppendW(WSTR("|end"));
            FatalW(text.WStr());
        },
        testing::ExitedWithCode(1), "^FATAL ERROR: (\xe2\x82\xac){700}\\|end\n$");
}
