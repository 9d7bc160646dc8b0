/*
 * Calls functions of a helper DLL that fault on purpose and checks that CrashGuarded stops the
 * fault, returns false and reports its exception code. Calls that end normally, or that deal with
 * their own fault, must pass through the guard unchanged. The fixture loads the DLL from the test
 * program's folder for each test and frees it afterwards, so function pointers are valid only
 * within one test.
 */
#include "base/crash_guard.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

HMODULE LoadFaultDll() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\') n--;
    // n now stands just after the last backslash, so the DLL name replaces the program's file
    // name.
    lstrcpyW(path + n, L"fault_dll.dll");
    return LoadLibraryW(path);
}

typedef int(__cdecl* NoArg)();

struct FaultCase {
    const char* function;
    uint32_t code;
};

class CrashGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dll_ = LoadFaultDll();
        ASSERT_NE(dll_, nullptr);
    }
    void TearDown() override { FreeLibrary(dll_); }
    NoArg Get(const char* name) { return (NoArg)(void*)GetProcAddress(dll_, name); }
    HMODULE dll_ = nullptr;
};

TEST_F(CrashGuardTest, CatchesEachHardwareFaultInsideTheDll) {
    const FaultCase cases[] = {
        {"WriteNull", EXCEPTION_ACCESS_VIOLATION},
        {"ReadNull", EXCEPTION_ACCESS_VIOLATION},
        {"IllegalInstruction", EXCEPTION_ILLEGAL_INSTRUCTION},
        {"PrivilegedInstruction", EXCEPTION_PRIV_INSTRUCTION},
    };
    for (const FaultCase& c : cases) {
        NoArg fn = Get(c.function);
        ASSERT_NE(fn, nullptr) << c.function;
        uint32_t code = 0;
        EXPECT_FALSE(CrashGuarded([&] { fn(); }, &code)) << c.function;
        EXPECT_EQ(code, c.code) << c.function;
    }
    // This function takes its divisor as an argument and so does not fit the table.
    typedef int(__cdecl * Divide)(int);
    Divide divide = (Divide)(void*)GetProcAddress(dll_, "DivideByZero");
    uint32_t code = 0;
    EXPECT_FALSE(CrashGuarded([&] { divide(0); }, &code));
    EXPECT_EQ(code, (uint32_t)EXCEPTION_INT_DIVIDE_BY_ZERO);
}

TEST_F(CrashGuardTest, NormalCallsCompleteAndKeepTheirResult) {
    typedef int(__cdecl * AddFn)(int, int);
    AddFn add = (AddFn)(void*)GetProcAddress(dll_, "Add");
    int result = 0;
    // Starting at 123 shows that a successful call writes 0 rather than leaving the code alone.
    uint32_t code = 123;
    EXPECT_TRUE(CrashGuarded([&] { result = add(2, 3); }, &code));
    EXPECT_EQ(result, 5);
    EXPECT_EQ(code, 0u);
}

TEST_F(CrashGuardTest, CodeThatHandlesItsOwnFaultIsLeftAlone) {
    NoArg probe = Get("ProbeNull");
    int result = 0;
    // A guard that acted before the DLL's own handler would cut the probe short, and 42 would not
    // come back.
    EXPECT_TRUE(CrashGuarded([&] { result = probe(); }));
    EXPECT_EQ(result, 42);
}

TEST_F(CrashGuardTest, ChainStaysIntactOverManyFaultsAndNesting) {
    NoArg writeNull = Get("WriteNull");
    for (int i = 0; i < 50; i++) ASSERT_FALSE(CrashGuarded([&] { writeNull(); }));

    bool innerCaught = false;
    // The inner guard consumes the fault, so the outer one sees a normal end and returns true.
    EXPECT_TRUE(CrashGuarded([&] { innerCaught = !CrashGuarded([&] { writeNull(); }); }));
    EXPECT_TRUE(innerCaught);

    // After all that, ordinary exception handling of the program still works.
    bool caught = false;
    try {
        // C++ exceptions run on the same Windows exception mechanism, so a handler chain left
        // damaged by the guard would show here.
        throw 7;
    } catch (int) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    NoArg probe = Get("ProbeNull");
    EXPECT_EQ(probe(), 42);
}

} // namespace
