// The runtime's own guards of function-local statics.

#include "base/fr_core.h"
#include "fatal_probe.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

volatile LONG gInitialisations = 0;

int SlowInitialisation() {
    InterlockedIncrement(&gInitialisations);
    Sleep(50);  // long enough for every other thread to reach the guard
    return 42;
}

int SharedValue() {
    static int value = SlowInitialisation();
    return value;
}

DWORD WINAPI ReadShared(void* result) {
    *static_cast<int*>(result) = SharedValue();
    return 0;
}

int ReachesItself();

int ItselfInitialisation() {
    return ReachesItself() + 1;
}

int ReachesItself() {
    static int value = ItselfInitialisation();
    return value;
}

} // namespace

TEST(LocalStatics, InitialiseOnceWhileThreadsWait) {
    constexpr int kThreads = 8;
    HANDLE threads[kThreads];
    int results[kThreads] = {};
    for (int i = 0; i < kThreads; i++) {
        threads[i] = CreateThread(nullptr, 0, ReadShared, &results[i], 0, nullptr);
        ASSERT_NE(threads[i], nullptr);
    }
    WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
    for (int i = 0; i < kThreads; i++) {
        CloseHandle(threads[i]);
        EXPECT_EQ(results[i], 42);
    }
    EXPECT_EQ(gInitialisations, 1);
}

TEST(LocalStaticsDeath, AnInitialiserThatReachesItselfEndsTheRun) {
    probe::ExpectMatching([](const char* text) {
        return strncmp(text, "Internal Fatal Error\r\nModule: fr_core\r\nLine: ", 45) == 0;
    });
    EXPECT_EXIT(ReachesItself(), testing::ExitedWithCode(1), "FATAL-MATCH");
}
