#include "base/fr_core.h"
#include "fatal_probe.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

constexpr size_t kRefusedSize = 12345;
// A negative count refuses without end, because only positive counts go down.
int gRefusals = 0; // how many more requests of kRefusedSize fail

void* RefusingRealloc(void* block, size_t size) {
    // Only this exact size is refused; other requests still reach the real realloc.
    if (size == kRefusedSize && gRefusals != 0) {
        if (gRefusals > 0) gRefusals--;
        return nullptr;
    }
    return realloc(block, size);
}

// Creating a Cache is enough to have it asked for memory, and destroying it ends that. No test
// registers one by hand.
struct Cache : LowMemoryHandler {
    int asked = 0;
    bool frees;
    bool throws = false;
    explicit Cache(bool frees) : frees(frees) {}
    bool ReleaseMemory() override {
        asked++;
        if (throws) throw 1;
        return frees;
    }
};

// Accepts the full report: the fixed head, then 80 stack words of eight hex digits. A carriage
// return stands before words 0, 8, 16 and so on, and a space before the others, which makes ten
// rows.
bool IsOutOfMemoryReport(const char* text) {
    const char head[] = "Out Of Memory.\r\nAdvice: Make sure the hard drive is not full.\r\n"
                        "Requested size = 12345 (0x00003039)\r\n\r\nStack contents:";
    // sizeof counts the closing null, so 1 is taken off to compare just the leading part.
    if (strncmp(text, head, sizeof head - 1) != 0) return false;
    const char* p = text + sizeof head - 1;
    for (int i = 0; i < 80; i++) {
        if (*p++ != (i % 8 == 0 ? '\r' : ' ')) return false;
        for (int k = 0; k < 8; k++, p++) {
            // strchr also finds the closing null, so *p needs its own test. It stops the walk at
            // the end of a text that is too short.
            if (!strchr("0123456789ABCDEF", *p) || !*p) return false;
        }
    }
    // Nothing may follow the last word. The first two words must be the fixed markers, 19
    // characters with their separators.
    return *p == 0 && strncmp(text + sizeof head - 1, "\r11223344 55667788 ", 19) == 0;
}

void ShowOnFatal(const char* text) {
    fputs("ON:", stderr);
    fputs(text, stderr);
}

// Calls Fatal while another Fatal is running its callbacks. The output is flushed first because
// that call does not return.
void RaiseAgain(const char* text) {
    fputs("AGAIN", stderr);
    fflush(stderr);
    Fatal("second message");
}

} // namespace

class Memory : public testing::Test {
  protected:
    void SetUp() override { mem::SetReallocFunction(RefusingRealloc); }
    void TearDown() override {
        mem::SetReallocFunction(nullptr);
        // A test may leave -1 here, which would refuse memory in the next one.
        gRefusals = 0;
    }
};

TEST_F(Memory, HandlersRecoverAFailedAllocation) {
    Cache a(false), b(true);
    // The first try fails and both handlers are asked, the second try fails and both are asked
    // again, and the third try succeeds.
    gRefusals = 2;
    void* p = mem::Alloc(kRefusedSize);
    ASSERT_NE(p, nullptr);
    mem::Free(p);
    // Both handlers are asked every round, even after one freed something.
    EXPECT_EQ(a.asked, 2);
    EXPECT_EQ(b.asked, 2);
    EXPECT_TRUE(mem::MemoryShortageSeen());
}

TEST_F(Memory, QuietReallocationGivesUpWhenNothingIsFreed) {
    Cache a(false);
    gRefusals = -1;
    EXPECT_EQ(mem::ReallocQuiet(nullptr, kRefusedSize), nullptr);
    // No handler freed anything, so there is no second round and the call returns null instead of
    // ending the process.
    EXPECT_EQ(a.asked, 1);
    Cache b(true);
    // Here a still frees nothing, but one handler that does is enough for another try. The fourth
    // succeeds.
    gRefusals = 3;
    void* p = mem::ReallocQuiet(nullptr, kRefusedSize);
    EXPECT_NE(p, nullptr);
    mem::Free(p);
}

TEST_F(Memory, ThrowingHandlerEndsTheRound) {
#if defined(KH_RUNTIME_NO_EH)
    GTEST_SKIP() << "the runtime is built without exceptions: no handler can throw";
#endif
    Cache a(false), b(true);
    a.throws = true;
    EXPECT_FALSE(mem::AskLowMemoryHandlers());
    EXPECT_EQ(b.asked, 0);
}

TEST_F(Memory, HandlersUnregisterOnDestruction) {
    int before;
    {
        Cache a(true);
        before = a.asked;
        EXPECT_TRUE(mem::AskLowMemoryHandlers());
        EXPECT_EQ(a.asked, before + 1);
    }
    // The handler left with its scope, so nobody can free memory now.
    EXPECT_FALSE(mem::AskLowMemoryHandlers());
}

TEST_F(Memory, OutOfMemoryReport) {
    probe::ExpectMatching(IsOutOfMemoryReport);
    // Stays in force for both statements below. The string asks for 40 bytes more than its length,
    // so a length of 12305 requests the refused 12345.
    gRefusals = -1;
    EXPECT_EXIT(mem::Alloc(kRefusedSize), testing::ExitedWithCode(1), "FATAL-MATCH");
    // A String that cannot grow takes the same path.
    EXPECT_EXIT(String().SetLen(kRefusedSize - 40), testing::ExitedWithCode(1), "FATAL-MATCH");
}

TEST_F(Memory, AdviceIsReplaceable) {
    mem::SetOutOfMemoryAdvice("Close other programs.");
    EXPECT_STREQ(mem::OutOfMemoryAdvice(), "Close other programs.");
    // Null brings the built-in advice back.
    mem::SetOutOfMemoryAdvice(nullptr);
    EXPECT_STREQ(mem::OutOfMemoryAdvice(), "Make sure the hard drive is not full.");
}

TEST(FatalDeath, NarrowPathRunsCallbacksInOrderThenTheDisplay) {
    // Callbacks are added inside the dying statement: they are process-wide.
    probe::Expect("it broke");
    // A callback added twice runs twice, and the display comes after both.
    EXPECT_EXIT(
        {
            AddOnFatal(ShowOnFatal);
            AddOnFatal(ShowOnFatal);
            Fatal("it broke");
        },
        testing::ExitedWithCode(1), "ON:it brokeON:it brokeFATAL-MATCH");
}

TEST(FatalDeath, FatalInsideTheFatalPathEndsWithoutASecondMessage) {
    probe::Expect("first message");
    // The anchors show that neither message reaches the display: the inner call ends the process
    // at once, still with code 1.
    EXPECT_EXIT(
        {
            AddOnFatal(RaiseAgain);
            Fatal("first message");
        },
        testing::ExitedWithCode(1), "^AGAIN$");
}

TEST(FatalDeath, NoDisplayStillExitsWithOne) {
    SetFatalDisplay(nullptr);
    SetFatalDisplayW(nullptr);
    // An empty pattern matches whatever is written, so only the exit code is checked.
    EXPECT_EXIT(Fatal("quiet"), testing::ExitedWithCode(1), "");
}

TEST(FatalDeath, WidePath) {
    // The wide display gets the UTF-16 text (the probe compares it as UTF-8).
    probe::Expect("caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad");
    SetFatalDisplayW(probe::ShowWide);
    // The anchored pattern also proves that the callback stayed silent, as its "ON:" would come
    // first.
    EXPECT_EXIT(
        {
            AddOnFatal(ShowOnFatal); // not run for wide messages
            FatalW(WSTR("caf\u00e9 \u20ac \u4e2d"));
        },
        testing::ExitedWithCode(1), "^WIDE:FATAL-MATCH$");
    // Without a wide display the narrow one gets the ANSI text, '?' for the rest.
    SetFatalDisplayW(nullptr);
    // In code page 1252 the first character is E9 and the euro sign is 80. The Chinese character
    // has no place there and becomes a question mark.
    probe::Expect("caf\xe9 \x80 ?");
    EXPECT_EXIT(FatalW(WSTR("caf\u00e9 \u20ac \u4e2d")), testing::ExitedWithCode(1), "^FATAL-MATCH$");
}

TEST(FatalDeath, FormattedMessages) {
    probe::Expect("code 5: disk");
    EXPECT_EXIT(FatalFormat("code %d: %s", 5, "disk"), testing::ExitedWithCode(1), "FATAL-MATCH");
    probe::Expect("wide 7");
    EXPECT_EXIT(FatalFormatW(WSTR("wide %d"), 7), testing::ExitedWithCode(1), "FATAL-MATCH");
    probe::ExpectMatching([](const char* text) {
        // A formatted message is cut to 4095 characters: the 5000 characters given lose their
        // tail.
        return strlen(text) == 4095 && text[0] == 'x' && text[4094] == 'x';
    });
    static String longText;
    longText.Fill('x', 5000);
    EXPECT_EXIT(FatalFormat("%s", longText.CStr()), testing::ExitedWithCode(1), "FATAL-MATCH");
}

TEST(FatalDeath, InternalFatalNamesTheModule) {
    probe::Expect("Internal Fatal Error\r\nModule: fr_thread\r\nLine: 42");
    EXPECT_EXIT(InternalFatal("fr_thread", 42), testing::ExitedWithCode(1), "FATAL-MATCH");
    probe::Expect("Internal Fatal Error\r\nModule: fr_core\r\nLine: 7");
    EXPECT_EXIT(InternalFatal("fr_core", 7), testing::ExitedWithCode(1), "FATAL-MATCH");
}
