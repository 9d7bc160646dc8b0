/*
 * Runs one wizard page as a modal dialog and reports how it ended. RunPage hands the address of
 * the caller's definition to the dialog, PageProc keeps it in DWLP_USER from WM_INITDIALOG on, and
 * later messages find it there. A message goes first to the page's own handler, then to the header
 * colouring, then to the common button handling. The definition is not copied, so it must live
 * until the dialog has ended.
 */
#include "wizard/page.h"

#include <windows.h>
#include <commctrl.h>

#include "base/common_controls.h"
#include "package/session_values.h"
#include "ui/glyphs.h"
#include "ui/window_placement.h"

namespace {

void SetText(HWND page, int id, int number) {
    if (number <= 0) return;
    SetDlgItemTextW(page, id, LanguageCaption(number).WStr());
}

void PutPageGlyphs(HWND page) {
    if (!PageGlyphsWanted()) return;
    int size = GlyphSize(page);
    PutGlyph(GetDlgItem(page, kPageNext), kGlyphAccept, size);
    PutGlyph(GetDlgItem(page, kPageCancel), kGlyphRefuse, size);
    PutGlyph(GetDlgItem(page, kPageBrowse), kGlyphBrowse, size);
}

void SetUp(HWND page, const PageDefinition& definition) {
    EnableMenuItem(GetSystemMenu(page, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    GiveProgramIcons(page);
    CentreOnBackground(page);
    SetPageTexts(page, definition);
    ApplyLayoutPictures(page, definition.layout);
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        SetUp(page, *(const PageDefinition*)lParam);
    }
    // Windows sends messages such as WM_SETFONT before WM_INITDIALOG; the pointer is still null
    // then, and they get the default handling.
    const PageDefinition* definition = (const PageDefinition*)GetWindowLongPtrW(page, DWLP_USER);
    if (!definition) return FALSE;
    INT_PTR result = 0;
    // At WM_INITDIALOG the handler runs after SetUp, so what it sets replaces the common texts.
    // When it returns true, nothing below runs, not even the focus change.
    if (definition->handler && definition->handler(page, message, wParam, lParam, definition->context, &result)) return result;
    if (HeaderTextColour(message, wParam, lParam, &result)) return result;
    switch (message) {
        case WM_INITDIALOG:
            // The default button, not the first text, has the focus: a text
            // would open fully selected.
            SetFocus(GetDlgItem(page, kPageNext));
            // FALSE tells the dialog manager to leave the focus where it was just put.
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kPageNext:
                    EndDialog(page, kPageNext);
                    return TRUE;
                case kPageCancel:
                case IDCANCEL:  // Esc and the close box
                    EndDialog(page, kPageCancel);
                    return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(page, kPageCancel);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

void SetPageTexts(HWND page, const PageDefinition& definition) {
    const PageTexts& t = definition.texts;
    if (t.title > 0) SetLayoutTitles(page, definition.layout, LanguageString(t.title));
    SetText(page, kPagePrompt, t.prompt);
    SetText(page, kPageNext, t.next);
    SetText(page, kPageCancel, t.cancel);
    PutPageGlyphs(page);
    if (definition.layout == kLayoutHeader) {
        // The band's texts have no background of their own: repaint the band.
        RECT band = {0, 0, 280, 26};
        // The band is given in dialog units, which this turns into pixels for the page's font.
        MapDialogRect(page, &band);
        RedrawWindow(page, &band, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

String PageItemText(HWND page, int id, int maxLength) {
    String text;
    text.SetLenW(maxLength + 1);
    // The size passed includes the terminating null, the returned count does not; hence the one
    // extra character above and the cut to n below.
    int n = GetDlgItemTextW(page, id, text.WData(), maxLength + 1);
    text.SetLenW(n);
    return text;
}

const PageDefinition& PageSpecOf(HWND page) { return *(const PageDefinition*)GetWindowLongPtrW(page, DWLP_USER); }

int RunPage(const PageDefinition& definition) {
    static bool controlsReady = false;
    if (!controlsReady) {
        // A template that names an unregistered control class fails to open, so this comes before
        // the first dialog.
        InitCommonControlClasses(ICC_LINK_CLASS | ICC_STANDARD_CLASSES);
        controlsReady = true;
    }
    String name = definition.singleLayout ? String(definition.templateBase) : LayoutTemplate(definition.templateBase, definition.layout);
    INT_PTR answer = DialogBoxParamW((HINSTANCE)ModuleHandle(), name.WStr(), (HWND)BackgroundWindow(), PageProc,
                                     (LPARAM)&definition);
    // DialogBoxParamW returns -1 when the dialog cannot be created; that too counts as Cancel.
    return answer == kPageNext ? kPageNext : kPageCancel;
}
