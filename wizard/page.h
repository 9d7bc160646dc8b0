#pragma once

// The wizard's pages: modal dialogs from the templates in ui/resources, in
// the layout the package's layout word chooses, owned by and centred on the
// background window. There is no Back button: a page either goes on (1001)
// or ends the installer (1003, Esc or the close box).

#include <windows.h>

#include "base/fr_core.h"
#include "ui/dialog_layout.h"

constexpr int kPageNext = 1001;
constexpr int kPageCancel = 1003;
constexpr int kPagePrompt = 1009;
constexpr int kPageBrowse = 1013;

// The strings of a page; 0 leaves a text as the template has it, a negative
// number names no control of the page.
struct PageTexts {
    int title;   // window title (layouts 0 and 1), heading 1035 (layout 2)
    int prompt;  // 1009
    int next;    // 1001
    int cancel;  // 1003
};

// A page's own messages. It returns true when it handled the message (with
// *result), false for the common handling: 1001 and 1003 end the page with
// that value, the header texts are drawn over the band.
typedef bool (*PageHandler)(HWND page, UINT message, WPARAM wParam, LPARAM lParam, void* context,
                            INT_PTR* result);

struct PageSpec {
    const wchar_t* templateBase;  // "LicenseDlg"
    PageLayout layout;
    bool singleLayout;            // "EnterPassword", "MustUninstall": the name as it is
    PageTexts texts;
    PageHandler handler;          // may be null
    void* context;
};

// Runs the page; returns kPageNext or kPageCancel.
int RunPage(const PageSpec& spec);

// The common set-up, again: the page's texts in the current language (the
// language page calls it when the selection changes).
void SetPageTexts(HWND page, const PageSpec& spec);
// The spec of a running page.
const PageSpec& PageSpecOf(HWND page);
