/*
 * Matches application-closing rules against a real window that the test process owns, then checks
 * that closing by such rules spares that process. The OwnWindow fixture creates the window before
 * each test and destroys it afterwards, and Rule builds the patterns. Nothing pumps messages, so a
 * posted close request would stay in the queue where the last test can find it.
 */
#include <gtest/gtest.h>

#include "apps/close_applications.h"

namespace {

pkg::AppClosingRule Rule(const char* classPattern, const char* titlePattern, uint32_t kind = kCloseTerminate) {
    pkg::AppClosingRule rule;
    rule.classPattern = String(classPattern);
    rule.titlePattern = String(titlePattern);
    rule.kind = kind;
    rule.passMask = 1;
    return rule;
}

class OwnWindow : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KhUnitClass";
        // The class stays registered, so in a later test of the same process this call fails and
        // the window uses the earlier registration.
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, L"KhUnitClass", L"Unit Title", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                  wc.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { DestroyWindow(window_); }
    // TearDown also runs when SetUp fails its assertion, so the handle needs a defined value.
    HWND window_ = nullptr;
};

TEST_F(OwnWindow, RulesMatchByClassAndTitle) {
    struct Case {
        const char* classPattern;
        const char* titlePattern;
        bool matches;
    } cases[] = {
        {"KhUnitClass", "", true},
        {"KhUnit", "", false},         // a word alone names the whole class
        {"*Unit", "", true},           // "*" and a word: the class contains it
        {"*unit", "", false},          // with case
        {"", "Unit Title", true},
        {"", "*Title", true},
        {"", "Title", false},
        {"KhUnitClass", "*Other", false},  // both must pass
        {"*Class", "*Unit", true},
        {"", "", false},               // nothing to recognise: never matches
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleMatchesWindow(Rule(c.classPattern, c.titlePattern), window_), c.matches)
            << c.classPattern << " / " << c.titlePattern;
    }
}

TEST_F(OwnWindow, AnUntitledWindowHasAnEmptyTitle) {
    SetWindowTextW(window_, L"");
    EXPECT_FALSE(RuleMatchesWindow(Rule("", "Unit Title"), window_));
    // An empty pattern sets no condition as long as the other pattern is present.
    EXPECT_TRUE(RuleMatchesWindow(Rule("KhUnitClass", ""), window_));
}

TEST_F(OwnWindow, TheProgramsOwnWindowsAreNeverClosed) {
    Vector<pkg::AppClosingRule> rules;
    rules.Add(Rule("KhUnitClass", "", kCloseAsk));
    rules.Add(Rule("KhUnitClass", "", kCloseTerminate));
    CloseApplications(rules, 1);
    MSG msg;
    // A posted WM_CLOSE would be found here; a sent one would reach DefWindowProcW, which destroys
    // the window, and IsWindow would show that.
    EXPECT_FALSE(PeekMessageW(&msg, window_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_TRUE(IsWindow(window_));  // and this process still runs
}

}  // namespace
