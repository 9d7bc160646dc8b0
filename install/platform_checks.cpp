#include "install/platform_checks.h"

#include "package/exit.h"
#include "package/session.h"
#include "package/string_table.h"
#include "wizard/message_boxes.h"

namespace {

constexpr int kBitness64Only = 1;
constexpr int kBitness32Only = 2;

void CheckBitness() {
    bool system64 = Is64BitSystem();
    int required = 0;
    if (gSession.bitness == kBitness64Only && !system64) required = 64;
    if (gSession.bitness == kBitness32Only && system64) required = 32;
    if (required != 0) {
        if (!gSession.automaticMode) {
            String text;
            text.FormatW(LanguageString(81).WStr(), required);
            ShowErrorMessage(text);
        }
        ExitRoutine(1);
    }
    // Turning redirection off was tried while the settings were read; only
    // now, on a system that passed, is its failure worth reporting.
    if (gSession.bitness == kBitness64Only && !gSession.redirectionDisabled) {
        FatalError("Wow64DisableWow64FsRedirection() failed");
    }
}

void CheckExcludedSystems() {
    if (!(gSession.excludedSystems & SystemBit())) return;
    String name;
    SystemDisplayNameA(0).ToWide(name, 1252);
    String text;
    text.FormatW(LanguageString(61).WStr(), name.WStr());
    ShowErrorMessage(text);
    ExitRoutine(1);
}

}  // namespace

void CheckPlatform() {
    CheckBitness();
    CheckExcludedSystems();
}
