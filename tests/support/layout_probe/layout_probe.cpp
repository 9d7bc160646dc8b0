// The UI driver's layout probe: a hook DLL that the driver sets on the
// thread of a window under test, so that text is measured where it is drawn,
// with each control's own font at the program's own DPI. On the driver's
// registered message it writes, as one JSON object into the driver's shared
// memory, the window's rectangle, its monitor's work area, the DPI, and for
// every child window its rectangle in its parent's client area, its parent's
// client size and the room its text needs. Test support only.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "../json_text.h"

namespace {

const wchar_t kProbeMessage[] = L"KhLayoutProbe";

std::string Pair(long a, long b) { return "[" + std::to_string(a) + "," + std::to_string(b) + "]"; }
std::string Box(const RECT& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

std::wstring TextOf(HWND h) {
    int n = GetWindowTextLengthW(h);
    std::wstring text(n + 1, L'\0');
    n = GetWindowTextW(h, &text[0], n + 1);
    text.resize(n > 0 ? n : 0);
    return text;
}

std::wstring ClassOf(HWND h) {
    wchar_t cls[128];
    int n = GetClassNameW(h, cls, 128);
    return std::wstring(cls, n > 0 ? n : 0);
}

// A link control's text as shown: without its markup.
std::wstring WithoutTags(const std::wstring& text) {
    std::wstring out;
    bool inTag = false;
    for (wchar_t c : text) {
        if (c == L'<') inTag = true;
        else if (c == L'>') inTag = false;
        else if (!inTag) out += c;
    }
    return out;
}

bool IsClass(const wchar_t* cls, const wchar_t* name) { return lstrcmpiW(cls, name) == 0; }

struct Measure {
    const char* kind = "other";  // text, button, check, edit, picture, line, group, other
    SIZE need = {-1, -1};        // room the contents need; -1: not measured
};

// The extent of text drawn with flags in a box width wide (0: unbounded).
SIZE TextRoom(HDC dc, const std::wstring& text, UINT flags, int width) {
    RECT r = {0, 0, width > 0 ? width : 0x7FFF, 0};
    DrawTextW(dc, text.c_str(), (int)text.size(), &r, flags | DT_CALCRECT);
    return {r.right - r.left, r.bottom - r.top};
}

Measure MeasureControl(HWND h, const wchar_t* cls, const RECT& client, UINT dpi) {
    Measure m;
    LONG style = GetWindowLongW(h, GWL_STYLE);
    std::wstring text = TextOf(h);
    HDC dc = GetDC(h);
    HFONT font = (HFONT)SendMessageW(h, WM_GETFONT, 0, 0);
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    if (IsClass(cls, L"Static")) {
        LONG type = style & SS_TYPEMASK;
        UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        if (type == SS_BITMAP || type == SS_ICON || type == SS_ENHMETAFILE || type == SS_OWNERDRAW) {
            m.kind = "picture";
        } else if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) {
            m.kind = "picture";
        } else if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
            m.kind = "line";
        } else if (!text.empty()) {
            m.kind = "text";
            // An ellipsis style makes a text one line; its whole text is what must fit.
            bool wraps = (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) && !(style & SS_ELLIPSISMASK);
            m.need = TextRoom(dc, text, prefix | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : 0), wraps ? client.right : 0);
        }
    } else if (IsClass(cls, L"Button")) {
        LONG type = style & BS_TYPEMASK;
        SIZE t = text.empty() ? SIZE{0, 0} : TextRoom(dc, text, DT_SINGLELINE, 0);
        if (type == BS_GROUPBOX) {
            m.kind = "group";
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                   type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE) {
            // The box, a gap of the text's own indent, then the text.
            m.kind = "check";
            int box = MulDiv(13, (int)dpi, 96);
            m.need = {box + tm.tmAveCharWidth / 2 + t.cx, t.cy > box ? t.cy : box};
        } else {
            m.kind = "button";
            BITMAP bm = {};
            HBITMAP image = (HBITMAP)SendMessageW(h, BM_GETIMAGE, IMAGE_BITMAP, 0);
            int imageWidth = image && GetObjectW(image, sizeof bm, &bm) ? bm.bmWidth : 0;
            int imageHeight = image ? bm.bmHeight : 0;
            // The frame's edge and the focus rectangle on each side.
            int frame = GetSystemMetrics(SM_CXEDGE) + 2;
            int contentHeight = t.cy > imageHeight ? t.cy : imageHeight;
            m.need = {t.cx + imageWidth + 2 * frame, contentHeight + 2 * GetSystemMetrics(SM_CYEDGE)};
        }
    } else if (IsClass(cls, L"Edit")) {
        m.kind = "edit";
        // One line of the edit's font fits its client height; text scrolls sideways.
        if (!(style & ES_MULTILINE)) m.need = {-1, tm.tmHeight};
    } else if (IsClass(cls, WC_LINK)) {
        m.kind = "text";
        if (!text.empty()) m.need = TextRoom(dc, WithoutTags(text), DT_WORDBREAK | DT_NOPREFIX, client.right);
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return m;
}

struct Collect {
    UINT dpi;
    std::string out;
};

BOOL CALLBACK CollectChild(HWND h, LPARAM param) {
    Collect* c = reinterpret_cast<Collect*>(param);
    std::wstring cls = ClassOf(h);
    HWND parent = GetParent(h);
    RECT rect, parentClient, client;
    GetWindowRect(h, &rect);
    MapWindowPoints(nullptr, parent, (POINT*)&rect, 2);
    GetClientRect(parent, &parentClient);
    GetClientRect(h, &client);
    Measure m = MeasureControl(h, cls.c_str(), client, c->dpi);
    if (!c->out.empty()) c->out += ",";
    char handles[64];
    snprintf(handles, sizeof handles, "\"hwnd\":\"0x%lx\",\"parent\":\"0x%lx\"", (unsigned long)(ULONG_PTR)h,
             (unsigned long)(ULONG_PTR)parent);
    c->out += std::string("{") + handles + ",\"id\":" + std::to_string(GetDlgCtrlID(h)) +
              ",\"class\":" + JsonString(cls) + ",\"text\":" + JsonString(TextOf(h)) +
              ",\"visible\":" + (IsWindowVisible(h) ? "true" : "false") +
              ",\"kind\":\"" + m.kind + "\",\"rect\":" + Box(rect) + ",\"parent_client\":" +
              Pair(parentClient.right, parentClient.bottom) + ",\"client\":" + Pair(client.right, client.bottom) +
              ",\"need\":" + Pair(m.need.cx, m.need.cy) + "}";
    return TRUE;
}

std::string Describe(HWND window) {
    HDC screen = GetDC(nullptr);
    Collect c = {(UINT)GetDeviceCaps(screen, LOGPIXELSY), std::string()};
    ReleaseDC(nullptr, screen);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    RECT rect, client;
    GetWindowRect(window, &rect);
    GetClientRect(window, &client);
    EnumChildWindows(window, CollectChild, (LPARAM)&c);
    // The owner (the background window behind the pages) is recorded too:
    // the driver cannot act on it while a page disables it.
    std::string owner = "null";
    if (HWND o = GetWindow(window, GW_OWNER)) {
        RECT r;
        GetWindowRect(o, &r);
        owner = "{\"class\":" + JsonString(ClassOf(o)) + ",\"rect\":" + Box(r) + "}";
    }
    return "{\"dpi\":" + std::to_string(c.dpi) + ",\"class\":" + JsonString(ClassOf(window)) +
           ",\"title\":" + JsonString(TextOf(window)) + ",\"rect\":" + Box(rect) +
           ",\"client\":" + Pair(client.right, client.bottom) + ",\"work_area\":" + Box(info.rcWork) +
           ",\"screen\":" + Box(info.rcMonitor) + ",\"owner\":" + owner + ",\"controls\":[" + c.out + "]}";
}

// The result goes to the driver's named memory, whose name carries the
// driver's process id (the message's wParam); the first u32 is its size.
void Answer(HWND window, DWORD driver) {
    wchar_t name[64];
    swprintf(name, 64, L"KhLayoutProbe%lu", (unsigned long)driver);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
    if (!mapping) return;
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
    if (view) {
        MEMORY_BASIC_INFORMATION mbi = {};
        VirtualQuery(view, &mbi, sizeof mbi);
        std::string text = Describe(window);
        if (text.size() + 4 > mbi.RegionSize) text = "{\"error\":\"too large\"}";
        UINT32 size = (UINT32)text.size();
        memcpy((char*)view + 4, text.data(), size);
        memcpy(view, &size, 4);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK LayoutProbeHook(int code, WPARAM wParam, LPARAM lParam) {
    static UINT message = RegisterWindowMessageW(kProbeMessage);
    if (code == HC_ACTION) {
        const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent->message == message) Answer(sent->hwnd, (DWORD)sent->wParam);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
