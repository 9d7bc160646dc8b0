/*
 * Runs a page with the common handling only; anything but Next gives false.
 */
#include "wizard/must_uninstall_page.h"

#include "wizard/page.h"

bool RunMustUninstallPage() {
    PageDefinition definition = {L"MustUninstall", kLayoutPlain, true, {21, 9, 104, 49}, nullptr, nullptr};
    return RunPage(definition) == kPageNext;
}
