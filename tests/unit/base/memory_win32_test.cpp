// The object allocation operator's failure ends in the out-of-memory report
// through the installed new handler (a 32-bit process cannot get 3 GiB).

#include "base/fr_core.h"
#include "fatal_probe.h"

#include <gtest/gtest.h>

TEST(MemoryDeath, OperatorNewFailureIsTheOutOfMemoryReport) {
    probe::ExpectMatching([](const char* text) {
        return strncmp(text, "Out Of Memory.\r\nAdvice: ", 24) == 0 &&
               strstr(text, "Stack contents:\r11223344 55667788") != nullptr;
    });
    EXPECT_EXIT(
        {
            volatile size_t huge = 0xC0000000u;
            char* p = new char[huge];
            p[0] = 1;
        },
        testing::ExitedWithCode(1), "FATAL-MATCH");
}

TEST(MemoryDeath, DefaultDisplaysAreInstallable) {
    InstallDefaultFatalDisplays("Keelhold Setup");
    EXPECT_NE(FatalDisplay(), nullptr);
    EXPECT_NE(FatalDisplayW(), nullptr);
    SetFatalDisplay(nullptr);
    SetFatalDisplayW(nullptr);
}
