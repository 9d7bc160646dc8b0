/*
 * Exercises Thread and CriticalSection: starting, waiting with and without a time limit, the exit
 * code, a restart, recursive entry and the fatal stop on a second Start. The thread bodies get
 * their state through a void pointer, so that state must outlive the run; the tests wait before
 * their locals go away, or use statics.
 */
#include "base/fr_thread.h"
#include "fatal_probe.h"

#include <gtest/gtest.h>

namespace {

struct Shared {
    CriticalSection lock;
    int counter = 0;
};

unsigned AddMany(void* arg) {
    Shared* shared = (Shared*)arg;
    for (int i = 0; i < 20000; i++) {
        ScopedLock hold(shared->lock);
        shared->counter++;
    }
    return 7;
}

unsigned WaitForFlag(void* arg) {
    volatile bool* flag = (volatile bool*)arg;
    while (!*flag) {
    }
    return 1;
}

} // namespace

TEST(Thread, RunsLocksAndReportsItsResult) {
    Shared shared;
    Thread a, b;
    ASSERT_TRUE(a.Start(AddMany, &shared));
    ASSERT_TRUE(b.Start(AddMany, &shared));
    EXPECT_TRUE(a.Wait());
    EXPECT_TRUE(b.Wait(-1));
    // Two runs of 20000 additions each; an update lost between the threads would leave the sum
    // below 40000.
    EXPECT_EQ(shared.counter, 40000);
    EXPECT_EQ(a.ExitCode(), 7u);
    EXPECT_FALSE(a.IsRunning());
    // A thread object can run again once the first run ended.
    ASSERT_TRUE(a.Start(AddMany, &shared));
    a.Wait();
    EXPECT_EQ(shared.counter, 60000);
}

TEST(Thread, WaitTimesOut) {
    volatile bool flag = false;
    Thread t;
    ASSERT_TRUE(t.Start(WaitForFlag, (void*)&flag));
    EXPECT_FALSE(t.Wait(10));
    EXPECT_TRUE(t.IsRunning());
    flag = true;
    EXPECT_TRUE(t.Wait(10000));
}

TEST(Thread, CriticalSectionIsRecursive) {
    CriticalSection cs;
    cs.Enter();
    EXPECT_TRUE(cs.TryEnter());
    cs.Leave();
    cs.Leave();
}

TEST(ThreadDeath, StartingARunningThreadIsFatal) {
    probe::ExpectMatching([](const char* text) {
        // The 47 characters end after "Line: ", so the line number itself is not compared.
        return strncmp(text, "Internal Fatal Error\r\nModule: fr_thread\r\nLine: ", 47) == 0;
    });
    // The flag stays false, so the first run is still going at the second Start.
    EXPECT_EXIT(
        {
            static volatile bool flag = false;
            static Thread t;
            t.Start(WaitForFlag, (void*)&flag);
            t.Start(WaitForFlag, (void*)&flag);
        },
        testing::ExitedWithCode(1), "FATAL-MATCH");
}
