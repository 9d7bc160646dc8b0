/*
 * Puts a long text into control 1005 of a page and keeps it looking like a document. At
 * WM_INITDIALOG HandlePageText either streams RTF into a rich-edit control that replaces the plain
 * one, or sets the text DecodePageText has turned into UTF-16. The replacement takes over the id
 * 1005, so the timer, colour and link messages are matched by the same id in both cases. If no
 * rich-edit control can be made, the RTF source goes the plain way.
 */
#include "wizard/page_text.h"

#include <windows.h>
#include <richedit.h>

#include "base/ole.h"
#include "base/dll.h"
#include "package/session.h"
#include "package/session_values.h"
#include "wizard/safe_link.h"

namespace {

constexpr int kTextControl = 1005;
constexpr UINT_PTR kCaretTimerEarly = 100, kCaretTimerLate = 250;  // ids are their delays
const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool HasUtf8Mark(const String& t) { return t.StartsWith(kUtf8Mark); }
bool HasUtf16Mark(const String& t) {
    // Read through a signed char, 0xFF would be -1 and never match, hence the casts.
    return t.Len() >= 2 && ((uint8_t(t.At(0)) == 0xFF && uint8_t(t.At(1)) == 0xFE) ||
                            (uint8_t(t.At(0)) == 0xFE && uint8_t(t.At(1)) == 0xFF));
}

void ReplaceNarrow(String& narrow) { Session().installer.settings.strings.ReplacePlaceholdersA(narrow); }

// The RTF bytes as the control reads them: without the mark, placeholders
// replaced in the narrow form.
struct RtfStream {
    String bytes;
    int pos = 0;
};

// The control calls this until it reports 0 bytes; the return value 0 means no error. With 10,000
// bytes and a buffer of 4,096 the calls deliver 4,096, 4,096, 1,808 and then 0.
DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
    RtfStream* s = (RtfStream*)cookie;
    LONG n = s->bytes.Len() - s->pos;
    if (n > size) n = size;
    memcpy(buffer, s->bytes.Data() + s->pos, size_t(n));
    s->pos += n;
    *read = n;
    return 0;
}

const wchar_t* RichEditClass() {
    InitializeOle();  // its clipboard and drag and drop
    // Loading the library registers its window class, so this has to happen before
    // CreateWindowExW. The newer control is tried first; null means that neither library loaded.
    if (LoadSystemLibrary(L"msftedit.dll")) return MSFTEDIT_CLASS;
    if (LoadSystemLibrary(L"riched20.dll")) return RICHEDIT_CLASSW;
    return nullptr;
}

// A rich-edit control in the place of the plain one.
HWND ReplaceWithRichEdit(HWND page) {
    HWND plain = GetDlgItem(page, kTextControl);
    const wchar_t* cls = RichEditClass();
    if (!cls) return nullptr;
    RECT r;
    GetWindowRect(plain, &r);
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's; the
    // rectangle is converted as two points.
    MapWindowPoints(nullptr, page, (POINT*)&r, 2);
    HWND rich = CreateWindowExW(WS_EX_CLIENTEDGE, cls, L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY,
                                r.left, r.top, r.right - r.left, r.bottom - r.top, page, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!rich) return nullptr;
    SendMessageW(rich, WM_SETFONT, SendMessageW(plain, WM_GETFONT, 0, 0), FALSE);
    // Puts the new control right behind the plain one in the Z order, which is also the tab order.
    // This and the font need the plain control, so it is destroyed only afterwards.
    SetWindowPos(rich, plain, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(plain);
    // The control was created with id 0 and gets its id once the plain one is gone, so two
    // controls never share it.
    SetWindowLongPtrW(rich, GWLP_ID, kTextControl);
    return rich;
}

void ShowRichText(HWND page, const String& text) {
    HWND rich = ReplaceWithRichEdit(page);
    if (!rich) {
        // Without a rich-edit control the source is still readable.
        SetDlgItemTextW(page, kTextControl, DecodePageText(text).WStr());
        return;
    }
    SendMessageW(rich, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));
    SendMessageW(rich, EM_AUTOURLDETECT, TRUE, 0);
    // Without this mask the control sends no EN_LINK, and clicks on links would never reach
    // OnLink.
    SendMessageW(rich, EM_SETEVENTMASK, 0, ENM_LINK);
    RtfStream stream;
    stream.bytes = text;
    // RTF has to begin with its opening brace, so the three bytes of the mark must go.
    if (HasUtf8Mark(stream.bytes)) stream.bytes.Erase(0, 3);
    ReplaceNarrow(stream.bytes);
    // A rich-edit control streams in at most 32,767 characters unless told
    // otherwise; the RTF source is never shorter than the text it holds.
    LPARAM limit = stream.bytes.Len() > 32767 ? LPARAM(stream.bytes.Len()) : 32767;
    SendMessageW(rich, EM_EXLIMITTEXT, 0, limit);
    EDITSTREAM es = {(DWORD_PTR)&stream, 0, ReadRtf};
    // The message returns only when the streaming is done, so the stream can live on the stack.
    SendMessageW(rich, EM_STREAMIN, SF_RTF, (LPARAM)&es);
    SetTimer(page, kCaretTimerEarly, 100, nullptr);
    SetTimer(page, kCaretTimerLate, 250, nullptr);
}

void OnLink(HWND page, const ENLINK* link) {
    if (link->msg != WM_LBUTTONUP) return;
    // The length comes from the control's link range; an empty one or one over 2,048 characters is
    // ignored before a buffer is made for it.
    LONG length = link->chrg.cpMax - link->chrg.cpMin;
    if (length <= 0 || length > 2048) return;
    String address;
    address.SetLenW(length + 1);
    TEXTRANGEW range = {link->chrg, (LPWSTR)address.WData()};
    LONG got = (LONG)SendMessageW(link->nmhdr.hwndFrom, EM_GETTEXTRANGE, 0, (LPARAM)&range);
    // The returned count leaves out the terminating null, for which the buffer had one character
    // more.
    address.SetLenW(got);
    OpenSafeLink(address.WStr());
}

}  // namespace

bool IsRichText(const String& text) {
    return text.StartsWith("{\\rtf") || (HasUtf8Mark(text) && text.Substr(3).StartsWith("{\\rtf"));
}

String DecodePageText(const String& text) {
    String wide;
    if (HasUtf16Mark(text)) {
        wide = text.Substr(2);
        // Whole code units only: a stray last byte would run past the end.
        if (wide.Len() % 2) wide.SetLen(wide.Len() - 1);
        // Windows keeps UTF-16 low byte first. After the mark FE FF the bytes 00 41 become 41 00,
        // the letter A.
        if (uint8_t(text.At(0)) == 0xFE) wide.SwapBytePairs();
        ReplacePlaceholdersW(wide);
    } else if (HasUtf8Mark(text)) {
        text.Substr(3).ToWide(wide, 65001);
        ReplacePlaceholdersW(wide);
    } else {
        String narrow = text;
        ReplaceNarrow(narrow);
        // UTF-8 without its mark ends up here as well: the bytes C3 A9 become two characters
        // instead of one é.
        narrow.ToWide(wide, 1252);
    }
    // An edit control breaks lines only at CR LF.
    wide.NormalizeLineEndingsW();
    return wide;
}

bool HandlePageText(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const String& text, INT_PTR* result) {
    switch (message) {
        case WM_INITDIALOG:
            if (IsRichText(text)) {
                ShowRichText(page, text);
            } else {
                SetDlgItemTextW(page, kTextControl, DecodePageText(text).WStr());
            }
            return false;  // the common set-up goes on
        case WM_TIMER:
            if (wParam != kCaretTimerEarly && wParam != kCaretTimerLate) return false;
            // A timer repeats until it is killed; this lets each of the two fire once.
            KillTimer(page, wParam);
            // The early timer hides the caret in any case, the late one only while the page is the
            // foreground window.
            if (wParam == kCaretTimerEarly || GetForegroundWindow() == page) HideCaret(GetDlgItem(page, kTextControl));
            *result = TRUE;
            return true;
        // A read-only edit control asks for its colours with this message, not with
        // WM_CTLCOLOREDIT. The rich-edit control has its background set by EM_SETBKGNDCOLOR
        // instead.
        case WM_CTLCOLORSTATIC:
            // The read-only text is white with black letters, not greyed.
            if (GetDlgCtrlID((HWND)lParam) != kTextControl) return false;
            SetTextColor((HDC)wParam, RGB(0, 0, 0));
            SetBkColor((HDC)wParam, RGB(255, 255, 255));
            *result = (INT_PTR)GetStockObject(WHITE_BRUSH);
            return true;
        case WM_NOTIFY: {
            const NMHDR* header = (const NMHDR*)lParam;
            if (header->idFrom != kTextControl || header->code != EN_LINK) return false;
            OnLink(page, (const ENLINK*)lParam);
            *result = 0;
            return true;
        }
    }
    return false;
}
