#include "install/platform_checks.h"

#include "base/sysinfo.h"
#include "base/text_fields.h"
#include "package/session_values.h"
#include "package/exit_routine.h"
#include "ui/message_boxes.h"

namespace {

constexpr uint32_t kBitness64Only = 1;
constexpr uint32_t kBitness32Only = 2;

void CheckBitness() {
    bool system64 = Is64BitSystem();
    int required = 0;
    if (Settings().bitness == kBitness64Only && !system64) required = 64;
    if (Settings().bitness == kBitness32Only && system64) required = 32;
    if (required != 0) {
        if (!AutomaticMode()) {
            ShowErrorMessage(TextFields(LanguageString(81)).FillIntW(WSTR("%d"), required).Text());
        }
        ExitInstaller(1);
    }
    // Turning redirection off was tried while the settings were read; only
    // on a system that passed the test is its failure worth reporting.
    if (Settings().bitness == kBitness64Only && !FileRedirectionDisabled()) {
        Fatal("Wow64DisableWow64FsRedirection() failed");
    }
}

void CheckExcludedSystems() {
    if (!(Settings().excludedSystems & SystemBit())) return;
    String name;
    SystemDisplayName(0).ToWide(name, 1252);
    ShowErrorMessage(TextFields(LanguageString(61)).FillW(WSTR("%s"), name).Text());
    ExitInstaller(1);
}

}  // namespace

void CheckPlatform() {
    CheckBitness();
    CheckExcludedSystems();
}
