#include "wizard/must_uninstall_page.h"

#include "wizard/page.h"

bool RunMustUninstallPage() {
    PageSpec spec = {L"MustUninstall", kLayoutPlain, true, {21, 9, 104, 49}, nullptr, nullptr};
    return RunPage(spec) == kPageNext;
}
