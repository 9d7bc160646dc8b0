#include "wizard/summary_page.h"

#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_values.h"
#include "wizard/page.h"

namespace {

struct SummaryBox {
    int id;
    int caption;
    // A pointer to member, so Record can write the right session flag without a case for each box.
    bool InstallSession::*chosen;
};

// In their order of placement.
const SummaryBox kBoxes[] = {
    {1025, 84, &InstallSession::finishCommandChosen},
    {1023, 83, &InstallSession::finishProgramChosen},
    {1029, 87, &InstallSession::finishDocumentChosen},
    {1027, 85, &InstallSession::viewLogChosen},
};

bool Offered(int id) {
    switch (id) {
        case 1025: return !Settings().finishCommand.IsEmpty();
        case 1023: return !Settings().finishProgram.IsEmpty();
        case 1029: return !Settings().finishDocument.IsEmpty();
        default: return HasProductFlag(pkg::kFlagOfferViewLog);
    }
}

bool TickedAtFirst(int id) {
    switch (id) {
        case 1025: return ProductFlags2() & pkg::kFlags2TickFinishCommand;
        case 1023: return ProductFlags2() & pkg::kFlags2TickFinishProgram;
        case 1029: return ProductFlags2() & pkg::kFlags2TickFinishDocument;
        // The log box, 1027, lands here and starts unticked.
        default: return false;
    }
}

void PlaceBoxes(HWND page, PageLayout layout) {
    int shown = 0;
    for (const SummaryBox& b : kBoxes) shown += Offered(b.id);
    int x = 4, y = 32 + 7 * (4 - shown);
    if (layout == kLayoutSidePicture) x = 102, y = 52;
    if (layout == kLayoutHeader) x = 20, y = 78;
    for (const SummaryBox& b : kBoxes) {
        HWND box = GetDlgItem(page, b.id);
        if (!Offered(b.id)) {
            ShowWindow(box, SW_HIDE);
            EnableWindow(box, FALSE);
            continue;
        }
        SetWindowTextW(box, LanguageCaption(b.caption).WStr());
        RECT r = {x, y, 275, y + 9};
        MapDialogRect(page, &r);
        MoveWindow(box, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        SendMessageW(box, BM_SETCHECK, TickedAtFirst(b.id) ? BST_CHECKED : BST_UNCHECKED, 0);
        y += 14;
    }
}

void Record(HWND page, bool fromButton) {
    for (const SummaryBox& b : kBoxes) {
        // Every flag is overwritten, so a box that isn't offered, or leaving without Next, gives
        // false.
        Session().*(b.chosen) = fromButton && Offered(b.id) && IsDlgButtonChecked(page, b.id) == BST_CHECKED;
    }
}

bool SummaryHandler(HWND page, UINT message, WPARAM wParam, LPARAM, void*, INT_PTR* result) {
    if (message == WM_INITDIALOG) {
        PlaceBoxes(page, PageSpecOf(page).layout);
        return false;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kPageNext) Record(page, true);
    if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) Record(page, false);
    return false;
}

}  // namespace

void ShowSummaryPage() {
    PageDefinition definition = {L"SummaryDlg", LayoutOf(Settings().summaryLayout), false, {43, 42, 95, -1}, SummaryHandler,
                     nullptr};
    RunPage(definition);
}
