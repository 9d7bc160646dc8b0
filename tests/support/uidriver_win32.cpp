// The UI driver: starts the program under test, records every top-level
// window of its process tree as JSON lines, answers windows from a plan and
// reports the program's full 32-bit exit code. Test support only, so it uses
// the standard library freely.
//
//   uidriver.exe --transcript FILE --cmdline FILE [--plan FILE] [--shots DIR]
//                [--timeout SECONDS] [--grace SECONDS] [--cwd DIR]
//   uidriver.exe --transcript FILE [options] --console -- PROGRAM [ARGS...]
//
// The command line of the program comes from a UTF-8 file so that a test
// controls every quote of it. The --console form is for test programs: the
// program shares the driver's standard handles, the rest of the driver's own
// command line is its command line, and the driver exits with its exit code
// (a message box it shows still gets an answer, so a test never hangs). Plan: one rule per line, tab-separated
// key=value tokens (\t \n \r \\ escaped). Match keys: class, title (substring),
// text (substring of the title or any control text), has_id; option: times.
// Actions, run in order: type=ID:text, check=ID:0|1, pick=ID:item,
// click=ID, close=1, shot=NAME, wait=MS, key=NAME (uidriver_keys.h; the
// "key" event gives the focused control before and after, and the window's
// state follows it), names=1 (the "names" event: each visible control's
// accessible name and role), layout=NAME (the "layout" event: what the layout
// probe, layout_probe.dll beside the driver, measures in the program's own
// thread). A message box that no rule matches gets its
// default button.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "json_text.h"
#include "uidriver_keys.h"

namespace {

// A message box gives its text control this id. An ordinary dialog shares the class #32770 with
// it, so Snapshot looks for a Static control with this id to tell the two apart.
const int kMessageBoxTextId = 0xFFFF;

std::wstring FromUtf8(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), &w[0], n);
    return w;
}

// False means that the file could not be opened. An empty file succeeds and leaves an empty
// string.
bool ReadWholeFile(const std::wstring& path, std::string* out) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buf[65536];
    DWORD got = 0;
    out->clear();
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out->append(buf, got);
    CloseHandle(h);
    return true;
}

// One JSON object per line, stamped with the milliseconds since Open. Open must succeed before the
// first Write.
class Transcript {
  public:
    bool Open(const std::wstring& path) {
        // Sharing for reading lets a test follow the transcript while the driver still writes it.
        // An earlier transcript of the same name is emptied.
        file_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        start_ = GetTickCount();
        return file_ != INVALID_HANDLE_VALUE;
    }
    // body: the JSON members after "t" and "event", starting with a comma or empty.
    void Write(const char* event, const std::string& body) {
        // The event name goes in unescaped, so callers pass plain literals, and text inside body
        // must already have gone through JsonString. The unsigned tick difference stays right when
        // the tick counter wraps.
        std::string line = "{\"t\":" + std::to_string(GetTickCount() - start_) + ",\"event\":\"" + event + "\"" + body + "}\n";
        DWORD written = 0;
        WriteFile(file_, line.data(), (DWORD)line.size(), &written, nullptr);
        // Flushed line by line, so the entries up to a hang or a killed driver are still there to
        // read.
        FlushFileBuffers(file_);
    }

  private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    DWORD start_ = 0;
};

// The quotes are part of the result, so it can be used directly as a JSON value: handle 0x1a2b
// gives "0x1a2b". Window handles have 32 significant bits even in 64-bit Windows, so the cast
// loses nothing.
std::string HwndText(HWND h) {
    char buf[32];
    snprintf(buf, sizeof buf, "\"0x%lx\"", (unsigned long)(ULONG_PTR)h);
    return buf;
}

std::wstring ClassOf(HWND h) {
    wchar_t buf[256];
    int n = GetClassNameW(h, buf, 256);
    return std::wstring(buf, n > 0 ? n : 0);
}

// Sends a message to another process but gives up after a second, or at once if the window is
// known to hang. True means only that the message was answered: an error code such as LB_ERR
// arrives in result and is the caller's to check. Pointers may be passed only with system messages
// such as WM_GETTEXT, whose buffers Windows copies between processes.
bool SendTimeout(HWND h, UINT msg, WPARAM w, LPARAM l, DWORD_PTR* result) {
    DWORD_PTR r = 0;
    bool ok = SendMessageTimeoutW(h, msg, w, l, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &r) != 0;
    if (result) *result = r;
    return ok;
}

// Windows compares class names without regard to case, and so does this.
bool IsClass(const std::wstring& cls, const wchar_t* name) { return lstrcmpiW(cls.c_str(), name) == 0; }
bool IsEditClass(const std::wstring& cls) {
    // Rich edit classes carry version suffixes, as in RichEdit20W and RICHEDIT50W, so a part of
    // the name is enough for them.
    return IsClass(cls, L"Edit") || cls.find(L"RichEdit") != std::wstring::npos || cls.find(L"RICHEDIT") != std::wstring::npos;
}

// Texts kept by the window manager are read without a message, so a busy
// program never stalls the driver; edit controls keep their own buffer.
std::wstring TextOf(HWND h, const std::wstring& cls) {
    if (IsEditClass(cls)) {
        DWORD_PTR len = 0;
        if (!SendTimeout(h, WM_GETTEXTLENGTH, 0, 0, &len)) return std::wstring();
        std::wstring buf(len + 1, L'\0');
        DWORD_PTR got = 0;
        if (!SendTimeout(h, WM_GETTEXT, len + 1, (LPARAM)&buf[0], &got)) return std::wstring();
        // The text may change between the two messages. The size follows what was really copied,
        // capped at len so that the terminator's place never ends up in the string.
        buf.resize(got <= len ? got : len);
        return buf;
    }
    // Longer text is cut to fit this buffer, terminator included.
    std::wstring buf(8192, L'\0');
    int n = InternalGetWindowText(h, &buf[0], (int)buf.size());
    buf.resize(n > 0 ? n : 0);
    return buf;
}

// One child window as it was when read. In checked, sel and pos, -1 means that the control has no
// such value or did not report one; Describe leaves out a negative checked or pos.
struct Control {
    HWND hwnd;
    int id;
    std::wstring cls, text;
    bool visible, enabled;
    int checked;  // -1: not a check box or radio button
    std::vector<std::wstring> items;
    int sel = -1;
    int pos = -1;  // progress bars
    RECT rect;     // in the client area of its top-level window
};

// A copy of a top-level window's state at one moment. The texts do not follow later changes, but
// the handles are live and are what the actions send to.
struct Snapshot {
    HWND hwnd;
    DWORD pid;
    std::wstring cls, title;
    bool enabled;
    std::vector<Control> controls;
    bool IsMessageBox() const {
        if (cls != L"#32770") return false;
        for (const Control& c : controls)
            if (c.id == kMessageBoxTextId && IsClass(c.cls, L"Static")) return true;
        return false;
    }
    std::wstring Message() const {
        for (const Control& c : controls)
            if (c.id == kMessageBoxTextId && IsClass(c.cls, L"Static")) return c.text;
        return std::wstring();
    }
    // Several controls may share an id, for example on the stacked pages of a wizard. The first
    // that is visible and enabled wins, else the first with the id: with a hidden button 1
    // followed by a visible button 1, the second is returned. The pointer is into controls, so it
    // must not outlive the snapshot.
    const Control* Find(int id) const {
        const Control* fallback = nullptr;
        for (const Control& c : controls) {
            if (c.id != id) continue;
            if (c.visible && c.enabled) return &c;
            if (!fallback) fallback = &c;
        }
        return fallback;
    }
};

// List boxes and combo boxes answer the same questions under different message numbers, so one
// loop serves both. When the selection cannot be read, sel keeps the caller's value.
std::vector<std::wstring> ListItems(HWND h, bool combo, int* sel) {
    std::vector<std::wstring> items;
    UINT countMsg = combo ? CB_GETCOUNT : LB_GETCOUNT;
    UINT lenMsg = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    UINT textMsg = combo ? CB_GETLBTEXT : LB_GETTEXT;
    DWORD_PTR count = 0, cur = 0;
    // Errors are negative results carried in an unsigned type. Without the signed cast, LB_ERR
    // (-1) would look like an enormous count.
    if (!SendTimeout(h, countMsg, 0, 0, &count) || (LONG_PTR)count < 0) return items;
    // The limits of 200 items and 4096 characters bound the work of each poll. A failed item ends
    // the loop instead of being skipped, because pick uses the position in this vector as the
    // item's index in the control; a gap would shift the later ones.
    for (DWORD_PTR i = 0; i < count && i < 200; i++) {
        DWORD_PTR len = 0;
        if (!SendTimeout(h, lenMsg, i, 0, &len) || (LONG_PTR)len < 0 || len > 4096) break;
        std::wstring buf(len + 1, L'\0');
        DWORD_PTR got = 0;
        if (!SendTimeout(h, textMsg, i, (LPARAM)&buf[0], &got) || (LONG_PTR)got < 0) break;
        buf.resize(got <= len ? got : len);
        items.push_back(buf);
    }
    if (SendTimeout(h, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0, &cur)) *sel = (int)(LONG_PTR)cur;
    return items;
}

// EnumChildWindows visits nested children too, so controls inside child dialogs land in the same
// flat list. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectControl(HWND h, LPARAM param) {
    auto* controls = reinterpret_cast<std::vector<Control>*>(param);
    Control c;
    c.hwnd = h;
    c.id = GetDlgCtrlID(h);
    c.cls = ClassOf(h);
    c.text = TextOf(h, c.cls);
    c.visible = IsWindowVisible(h) != FALSE;
    c.enabled = IsWindowEnabled(h) != FALSE;
    c.checked = -1;
    GetWindowRect(h, &c.rect);
    // The rectangle is converted as two points from screen to client coordinates of the top-level
    // window. With a client origin at (100,80), a control at screen (130,100) is recorded at
    // (30,20). Moving the window therefore does not change its description.
    MapWindowPoints(nullptr, GetAncestor(h, GA_ROOT), (POINT*)&c.rect, 2);
    if (IsClass(c.cls, L"Button")) {
        // The button types are numbers within the masked bits, not separate flags, so they are
        // compared for equality after masking.
        LONG type = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
            type == BS_3STATE || type == BS_AUTO3STATE) {
            DWORD_PTR state = 0;
            // The value can also be 2, for the undecided state of a three-state box. If the
            // message times out, checked stays -1.
            if (SendTimeout(h, BM_GETCHECK, 0, 0, &state)) c.checked = (int)state;
        }
    } else if (IsClass(c.cls, L"ListBox") || IsClass(c.cls, L"ComboBox")) {
        c.items = ListItems(h, IsClass(c.cls, L"ComboBox"), &c.sel);
    } else if (IsClass(c.cls, L"msctls_progress32")) {
        DWORD_PTR pos = 0;
        if (SendTimeout(h, PBM_GETPOS, 0, 0, &pos)) c.pos = (int)pos;
    }
    controls->push_back(c);
    return TRUE;
}

// Reads everything anew from the live window. Answer calls it again after its own edits, because
// the snapshot it was given does not show them.
Snapshot Take(HWND h) {
    Snapshot s;
    s.hwnd = h;
    GetWindowThreadProcessId(h, &s.pid);
    s.cls = ClassOf(h);
    s.title = TextOf(h, s.cls);
    s.enabled = IsWindowEnabled(h) != FALSE;
    EnumChildWindows(h, CollectControl, (LPARAM)&s.controls);
    return s;
}

// The recorded form; the transcript gets a new entry whenever it changes.
std::string Describe(const Snapshot& s) {
    // The leading comma makes the result fit as the body of Transcript::Write. The string is also
    // how Poll and Answer recognise a state, so a field that changes by itself, such as a clock,
    // would add an entry at every poll and set off the rules again.
    std::string out = ",\"hwnd\":" + HwndText(s.hwnd) + ",\"pid\":" + std::to_string(s.pid) +
                      ",\"class\":" + JsonString(s.cls) + ",\"title\":" + JsonString(s.title) +
                      ",\"kind\":\"" + (s.IsMessageBox() ? "messagebox" : s.cls == L"#32770" ? "dialog" : "window") +
                      "\",\"enabled\":" + (s.enabled ? "true" : "false");
    // A client rectangle starts at (0,0), so right and bottom are its width and height.
    RECT client = {};
    GetClientRect(s.hwnd, &client);
    out += ",\"client\":[" + std::to_string(client.right) + "," + std::to_string(client.bottom) + "]";
    if (s.IsMessageBox()) out += ",\"message\":" + JsonString(s.Message());
    out += ",\"controls\":[";
    bool first = true;
    for (const Control& c : s.controls) {
        if (!first) out += ",";
        first = false;
        out += "{\"id\":" + std::to_string(c.id) + ",\"class\":" + JsonString(c.cls) + ",\"text\":" + JsonString(c.text) +
               ",\"visible\":" + (c.visible ? "true" : "false") + ",\"enabled\":" + (c.enabled ? "true" : "false");
        if (c.checked >= 0) out += ",\"checked\":" + std::to_string(c.checked);
        // An empty list without a selection gets neither key, just like a control that is no list.
        if (!c.items.empty() || c.sel >= 0) {
            out += ",\"items\":[";
            for (size_t i = 0; i < c.items.size(); i++) out += (i ? "," : "") + JsonString(c.items[i]);
            out += "],\"sel\":" + std::to_string(c.sel);
        }
        if (c.pos >= 0) out += ",\"pos\":" + std::to_string(c.pos);
        out += ",\"rect\":[" + std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "," +
               std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom) + "]";
        out += "}";
    }
    return out + "]";
}

// One step of a rule. The value is kept whole; Perform splits off the control id for the actions
// that have one.
struct Action {
    std::string key;
    std::wstring value;
};

// Match fields left unset match anything, so a rule without any applies to every window. Answer
// takes the first rule that matches, so specific rules belong above general ones.
struct Rule {
    std::wstring cls, title, text;
    int hasId = 0;
    bool hasIdSet = false;
    int times = -1;  // unlimited
    std::vector<Action> actions;

    // Every condition given must hold. The class must be equal, including case, while title and
    // text may be any part. An id counts even if its control is hidden or disabled.
    bool Matches(const Snapshot& s) const {
        if (!cls.empty() && cls != s.cls) return false;
        if (!title.empty() && s.title.find(title) == std::wstring::npos) return false;
        if (hasIdSet && !s.Find(hasId)) return false;
        if (!text.empty()) {
            bool found = s.title.find(text) != std::wstring::npos;
            for (const Control& c : s.controls) found = found || c.text.find(text) != std::wstring::npos;
            if (!found) return false;
        }
        // A positive count is lowered at each use until 0 ends the rule. The negative default
        // never reaches 0.
        return times != 0;
    }
};

// An unknown escape stands for the character after the backslash, and a lone backslash at the end
// is kept. A path in a plan needs doubled backslashes: C:\\temp gives C:\temp, whereas C:\temp
// gives C:, a tab and emp.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool ParsePlan(const std::string& text, std::vector<Rule>* rules, std::string* error) {
    size_t start = 0;
    int lineNo = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        lineNo++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        Rule rule;
        size_t pos = 0;
        while (pos <= line.size()) {
            size_t tab = line.find('\t', pos);
            if (tab == std::string::npos) tab = line.size();
            std::string token = line.substr(pos, tab - pos);
            pos = tab + 1;
            if (token.empty()) continue;
            size_t eq = token.find('=');
            if (eq == std::string::npos) {
                *error = "plan line " + std::to_string(lineNo) + ": token without '=': " + token;
                return false;
            }
            std::string key = token.substr(0, eq);
            std::wstring value = FromUtf8(Unescape(token.substr(eq + 1)));
            if (key == "class") rule.cls = value;
            else if (key == "title") rule.title = value;
            else if (key == "text") rule.text = value;
            else if (key == "has_id") { rule.hasId = _wtoi(value.c_str()); rule.hasIdSet = true; }
            else if (key == "times") rule.times = _wtoi(value.c_str());
            else if (key == "type" || key == "check" || key == "pick" || key == "click" || key == "close" ||
                     key == "shot" || key == "wait" || key == "key" || key == "names" || key == "layout")
                rule.actions.push_back({key, value});
            else {
                *error = "plan line " + std::to_string(lineNo) + ": unknown key " + key;
                return false;
            }
        }
        rules->push_back(rule);
    }
    return true;
}

// Splits "ID:text" values.
int IdOf(const std::wstring& v, std::wstring* rest) {
    // The first colon separates, so 12:a:b gives 12 and a:b. Without a colon the whole value is
    // the id and rest is empty. An id that is no number reads as 0.
    size_t colon = v.find(L':');
    if (rest) *rest = colon == std::wstring::npos ? std::wstring() : v.substr(colon + 1);
    return _wtoi(v.substr(0, colon).c_str());
}

// Changing a control by message does not tell its parent as a user's action would, so the
// notification is sent separately. It is posted, not sent: a handler that opens a modal box would
// otherwise hold the driver up until that box is closed.
void NotifyParent(HWND ctrl, int id, WORD code) {
    HWND parent = GetParent(ctrl);
    PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)ctrl);
}

// Copies the window's rectangle from the screen, so whatever covers the window appears in the
// picture as well.
bool WriteBmp(const std::wstring& path, HWND window) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A positive height means that rows run from the bottom up, the usual order in a BMP file, so
    // the bits can be written as they are.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bmp) {
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        SelectObject(mem, old);
        // GDI may batch drawing calls. The flush makes sure that the copy has reached the bitmap
        // before its memory is read directly.
        GdiFlush();
        // Each row is padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
        // 16.
        DWORD stride = ((DWORD)w * 3 + 3) & ~3u;
        BITMAPFILEHEADER fh = {};
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
        fh.bfSize = fh.bfOffBits + stride * h;
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD n;
            ok = WriteFile(f, &fh, sizeof fh, &n, nullptr) && WriteFile(f, &bi.bmiHeader, sizeof bi.bmiHeader, &n, nullptr) &&
                 WriteFile(f, bits, stride * h, &n, nullptr);
            CloseHandle(f);
        }
        DeleteObject(bmp);
    }
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

// Sets the layout probe as a hook on the window's thread and asks it for the
// window's layout; the probe writes its JSON into memory named after this
// process. Empty when the probe cannot be set or does not answer.
std::string ProbeLayout(HWND window) {
    static HMODULE probe = nullptr;
    static HOOKPROC proc = nullptr;
    static void* view = nullptr;
    const DWORD kSize = 4 << 20;
    if (!probe) {
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring dll(path, n);
        dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"layout_probe.dll";
        probe = LoadLibraryW(dll.c_str());
        if (!probe) return std::string();
        proc = (HOOKPROC)(void*)GetProcAddress(probe, "LayoutProbeHook");
        std::wstring name = L"KhLayoutProbe" + std::to_wstring(GetCurrentProcessId());
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, name.c_str());
        view = mapping ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kSize) : nullptr;
    }
    if (!proc || !view) return std::string();
    memset(view, 0, 4);
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, proc, probe, GetWindowThreadProcessId(window, nullptr));
    if (!hook) return std::string();
    static UINT message = RegisterWindowMessageW(L"KhLayoutProbe");
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, GetCurrentProcessId(), 0, SMTO_ABORTIFHUNG, 5000, &result);
    UnhookWindowsHookEx(hook);
    UINT32 size = 0;
    memcpy(&size, view, 4);
    if (size == 0 || size > kSize - 4) return std::string();
    return std::string((const char*)view + 4, size);
}

class Driver {
  public:
    Transcript transcript;
    std::vector<Rule> rules;
    std::wstring shotsDir;

    // The command line is taken by value because CreateProcessW may write into the buffer it is
    // given.
    bool Start(std::wstring cmdline, const std::wstring& cwd, bool console) {
        job_ = CreateJobObjectW(nullptr, nullptr);
        if (job_) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
            // The program may start helpers that must outlive it (self-removal).
            info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
            SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &info, sizeof info);
        }
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        if (console) {
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
            si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        }
        PROCESS_INFORMATION pi = {};
        // The program starts suspended so that it is in the job before it runs any code; a child
        // started earlier would be outside. Handles are inherited only in the console form, where
        // the program needs the driver's standard handles.
        if (!CreateProcessW(nullptr, &cmdline[0], nullptr, nullptr, console, CREATE_SUSPENDED, nullptr,
                            cwd.empty() ? nullptr : cwd.c_str(), &si, &pi)) {
            transcript.Write("error", ",\"message\":" + JsonString(L"CreateProcess failed: " + cmdline) +
                                          ",\"code\":" + std::to_string(GetLastError()));
            return false;
        }
        // Without a job the run goes on: ActiveProcesses then counts the program alone, and InTree
        // relies on parent links.
        if (job_ && !AssignProcessToJobObject(job_, pi.hProcess)) {
            CloseHandle(job_);
            job_ = nullptr;
        }
        process_ = pi.hProcess;
        pid_ = pi.dwProcessId;
        ResumeThread(pi.hThread);
        CloseHandle(pi.hThread);
        transcript.Write("start", ",\"pid\":" + std::to_string(pid_) + ",\"cmdline\":" + JsonString(cmdline));
        return true;
    }

    // False when the run had to be cut off at the timeout.
    bool Run(DWORD timeoutMs, DWORD graceMs, DWORD* exitCode) {
        DWORD start = GetTickCount();
        DWORD exitedAt = 0;
        bool exited = false;
        for (;;) {
            Poll();
            if (!exited && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
                exited = true;
                exitedAt = GetTickCount();
                GetExitCodeProcess(process_, exitCode);
                transcript.Write("exit", ",\"pid\":" + std::to_string(pid_) + ",\"code\":" + std::to_string(*exitCode));
            }
            // Helpers left after the program's exit get the grace time to finish. The overall
            // timeout still applies meanwhile: with 60 s and 10 s, an exit at 55 s followed by a
            // lingering helper ends as a timeout at 60 s.
            if (exited && (ActiveProcesses() == 0 || GetTickCount() - exitedAt > graceMs)) break;
            if (GetTickCount() - start > timeoutMs) {
                transcript.Write("timeout", ",\"after_ms\":" + std::to_string(timeoutMs));
                Kill();
                return false;
            }
            // A window that opens and closes again between two polls leaves no entry.
            Sleep(40);
        }
        // Helpers that outstay the grace time are ended, but the run still counts as complete and
        // the program's own exit code stands.
        if (ActiveProcesses() > 0) {
            transcript.Write("killed", ",\"processes\":" + std::to_string(ActiveProcesses()));
            Kill();
        }
        // A last round records as closed the windows that went away with the processes.
        Poll();
        return true;
    }

  private:
    // What is known of one visible window. An empty answered means that it has had no answer yet.
    // Poll drops the record when the window goes, so a reused handle starts afresh.
    struct Seen {
        std::string description;
        std::string answered;  // description at the time a rule or default answered it
        DWORD answeredAt = 0;
    };
    HANDLE job_ = nullptr;
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    std::map<DWORD, bool> inTree_;
    DWORD strangersAt_ = 0;
    std::map<HWND, Seen> seen_;

    void Kill() {
        if (job_) TerminateJobObject(job_, 1);
        // Covers a run without a job, and a program that is still alive after the job was ended.
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    }

    DWORD ActiveProcesses() {
        if (!job_) return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0 ? 0 : 1;
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
        // A failed query counts as no processes, so Run does not wait on a number it cannot get.
        if (!QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr)) return 0;
        return info.ActiveProcesses;
    }

    // A process of the program's tree: in its job, or (Wine does not always
    // put grandchildren in the job) descended from it. Members are cached;
    // strangers are asked again after a second.
    bool InTree(DWORD pid) {
        if (pid == pid_) return true;
        if (pid == GetCurrentProcessId()) return false;
        auto it = inTree_.find(pid);
        if (it != inTree_.end() && (it->second || GetTickCount() - strangersAt_ < 1000)) return it->second;
        BOOL member = FALSE;
        // If the process cannot be opened, member stays FALSE and the parent links decide.
        HANDLE h = job_ ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid) : nullptr;
        if (h) {
            IsProcessInJob(h, job_, &member);
            CloseHandle(h);
        }
        bool inTree = member != FALSE || DescendsFromProgram(pid);
        if (!inTree && (it == inTree_.end() || it->second)) strangersAt_ = GetTickCount();
        inTree_[pid] = inTree;
        return inTree;
    }

    bool DescendsFromProgram(DWORD pid) {
        std::map<DWORD, DWORD> parents;
        HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snap == INVALID_HANDLE_VALUE) return false;
        PROCESSENTRY32W e = {};
        e.dwSize = sizeof e;
        for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e))
            parents[e.th32ProcessID] = e.th32ParentProcessID;
        CloseHandle(snap);
        // The walk goes from child to parent in one process snapshot. The depth limit ends it
        // should reused process ids form a loop.
        for (int depth = 0; depth < 32; depth++) {
            auto p = parents.find(pid);
            if (p == parents.end() || p->second == 0 || p->second == pid) return false;
            pid = p->second;
            // Tested before the parent itself is looked up, so a parent that has exited still
            // counts. If program 100 started 200, and 200 started 300 and ended, then 300 is
            // accepted as long as 200 was cached as a member.
            if (pid == pid_ || (inTree_.count(pid) && inTree_[pid])) return true;
        }
        return false;
    }

    // Handles are only gathered during the enumeration. Poll works on them afterwards, since its
    // actions can open and close windows.
    static BOOL CALLBACK CollectTopLevel(HWND h, LPARAM param) {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(h);
        return TRUE;
    }

    void Poll() {
        std::vector<HWND> all;
        EnumWindows(CollectTopLevel, (LPARAM)&all);
        std::set<HWND> present;
        for (HWND h : all) {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            // A hidden window is treated as absent: hiding it writes a closed entry, and showing
            // it again starts a new record.
            if (!IsWindowVisible(h) || !InTree(pid)) continue;
            present.insert(h);
            Snapshot s = Take(h);
            std::string d = Describe(s);
            Seen& seen = seen_[h];
            if (seen.description != d) {
                transcript.Write("window", d);
                seen.description = d;
            }
            Answer(s, seen);
        }
        for (auto it = seen_.begin(); it != seen_.end();) {
            if (!present.count(it->first)) {
                transcript.Write("closed", ",\"hwnd\":" + HwndText(it->first));
                it = seen_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A window is answered once per state: a click that has not changed the
    // window yet is not repeated, except after two seconds without effect.
    // The state a rule leaves is that of its own edits (type, pick, check):
    // it is taken before the first click or close, whose effect is the next
    // state to answer. A disabled window (owner of a modal box) takes no input.
    void Answer(const Snapshot& s, Seen& seen) {
        if (!s.enabled || TornDown(s)) return;
        // With an answer at tick 5000 and no change since, the polls up to tick 6999 do nothing
        // and the first one from 7000 on answers again.
        if (!seen.answered.empty() && seen.answered == seen.description && GetTickCount() - seen.answeredAt < 2000) return;
        for (size_t i = 0; i < rules.size(); i++) {
            Rule& rule = rules[i];
            if (!rule.Matches(s)) continue;
            // The use is counted before the actions run, so it is spent even if they fail.
            if (rule.times > 0) rule.times--;
            transcript.Write("rule", ",\"hwnd\":" + HwndText(s.hwnd) + ",\"rule\":" + std::to_string(i));
            seen.answered.clear();
            for (const Action& a : rule.actions) {
                if (seen.answered.empty() && (a.key == "click" || a.key == "close")) seen.answered = Describe(Take(s.hwnd));
                // Every action gets the snapshot from before the rule began. An item that an
                // earlier action added to a list is therefore not found by its text, though pick
                // can still reach it as #index.
                Perform(s, a);
            }
            if (seen.answered.empty()) seen.answered = Describe(Take(s.hwnd));
            // The edited state is recorded here, so the next poll finds it already known and
            // writes an entry only for what the click or close brought about.
            if (seen.answered != seen.description) {
                transcript.Write("window", seen.answered);
                seen.description = seen.answered;
            }
            seen.answeredAt = GetTickCount();
            return;
        }
        if (s.IsMessageBox()) {
            int id = DefaultButton(s);
            transcript.Write("default", ",\"hwnd\":" + HwndText(s.hwnd) + ",\"id\":" + std::to_string(id));
            Perform(s, {"click", std::to_wstring(id)});
            // No edits came before this click, so the state Poll has just recorded is the one
            // answered.
            seen.answered = seen.description;
            seen.answeredAt = GetTickCount();
        }
    }

    // Controls all hidden: the window is being destroyed.
    static bool TornDown(const Snapshot& s) {
        // A window without any child controls is not taken for a dying one, so rules can still
        // answer it.
        if (s.controls.empty()) return false;
        for (const Control& c : s.controls)
            if (c.visible) return false;
        return true;
    }

    // The button a user's Enter would press: the one drawn as default, else
    // the dialog's default id, else the first button.
    static int DefaultButton(const Snapshot& s) {
        const Control* first = nullptr;
        for (const Control& c : s.controls) {
            if (!IsClass(c.cls, L"Button")) continue;
            if ((GetWindowLongW(c.hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c.id;
            if (!first) first = &c;
        }
        DWORD_PTR def = 0;
        // The reply holds the id in its low word and a marker in its high word that says whether
        // there is one. Find makes sure that a control with that id exists.
        if (SendTimeout(s.hwnd, DM_GETDEFID, 0, 0, &def) && HIWORD(def) == DC_HASDEFID && s.Find(LOWORD(def)))
            return LOWORD(def);
        return first ? first->id : IDOK;
    }

    // The id of the window's control that has the focus; 0 when none has.
    static int FocusedId(HWND window) {
        HWND focus = uikeys::FocusOf(window);
        return focus && IsChild(window, focus) ? GetDlgCtrlID(focus) : 0;
    }

    void WriteNames(const Snapshot& s) {
        std::string out = ",\"hwnd\":" + HwndText(s.hwnd) + ",\"controls\":[";
        bool first = true;
        for (const Control& c : s.controls) {
            if (!c.visible) continue;
            uikeys::AccessibleInfo info = uikeys::Describe(c.hwnd);
            out += std::string(first ? "" : ",") + "{\"id\":" + std::to_string(c.id) + ",\"class\":" + JsonString(c.cls) +
                   ",\"answered\":" + (info.answered ? "true" : "false") + ",\"role\":" + std::to_string(info.role) +
                   ",\"name\":" + (info.hasName ? JsonString(info.name) : std::string("null")) + "}";
            first = false;
        }
        transcript.Write("names", out + "]");
    }

    // For a click or close, ok says at most that the control was found or the message posted, not
    // that the program acted on it. The effect shows in later window entries.
    void Log(const Snapshot& s, const Action& a, bool ok) {
        transcript.Write("action", ",\"hwnd\":" + HwndText(s.hwnd) + ",\"action\":\"" + a.key + "\",\"value\":" +
                                       JsonString(a.value) + ",\"ok\":" + (ok ? "true" : "false"));
    }

    void Perform(const Snapshot& s, const Action& a) {
        std::wstring rest;
        if (a.key == "close") {
            Log(s, a, PostMessageW(s.hwnd, WM_CLOSE, 0, 0) != FALSE);
            return;
        }
        if (a.key == "wait") {
            Sleep(std::min<DWORD>((DWORD)_wtoi(a.value.c_str()), 10000));
            Log(s, a, true);
            return;
        }
        if (a.key == "key") {
            int from = FocusedId(s.hwnd);
            bool ok = uikeys::SendKey(s.hwnd, a.value);
            Sleep(150);  // the program's loop takes it
            transcript.Write("key", ",\"hwnd\":" + HwndText(s.hwnd) + ",\"key\":" + JsonString(a.value) +
                                        ",\"from\":" + std::to_string(from) + ",\"to\":" + std::to_string(FocusedId(s.hwnd)) +
                                        ",\"ok\":" + (ok ? "true" : "false"));
            // What the key changed, before the next key changes it again.
            if (IsWindowVisible(s.hwnd)) transcript.Write("window", Describe(Take(s.hwnd)));
            return;
        }
        if (a.key == "names") {
            WriteNames(s);
            return;
        }
        if (a.key == "layout") {
            std::string layout = ProbeLayout(s.hwnd);
            transcript.Write("layout", ",\"hwnd\":" + HwndText(s.hwnd) + ",\"name\":" + JsonString(a.value) +
                                           ",\"probe\":" + (layout.empty() ? std::string("null") : layout));
            return;
        }
        if (a.key == "shot") {
            Sleep(200);  // let the window finish painting
            bool ok = !shotsDir.empty() && WriteBmp(shotsDir + L"\\" + a.value + L".bmp", s.hwnd);
            Log(s, a, ok);
            return;
        }
        int id = IdOf(a.value, &rest);
        const Control* c = s.Find(id);
        if (!c) {
            Log(s, a, false);
            return;
        }
        bool ok = true;
        if (a.key == "click") {
            NotifyParent(c->hwnd, id, BN_CLICKED);
        } else if (a.key == "type") {
            ok = SendTimeout(c->hwnd, WM_SETTEXT, 0, (LPARAM)rest.c_str(), nullptr);
        } else if (a.key == "check") {
            bool on = rest != L"0";
            LONG type = GetWindowLongW(c->hwnd, GWL_STYLE) & BS_TYPEMASK;
            if (on && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)) {
                for (const Control& other : s.controls) {
                    LONG t = GetWindowLongW(other.hwnd, GWL_STYLE) & BS_TYPEMASK;
                    if (other.hwnd != c->hwnd && GetParent(other.hwnd) == GetParent(c->hwnd) && IsClass(other.cls, L"Button") &&
                        (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON))
                        SendTimeout(other.hwnd, BM_SETCHECK, BST_UNCHECKED, 0, nullptr);
                }
            }
            ok = SendTimeout(c->hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0, nullptr);
            NotifyParent(c->hwnd, id, BN_CLICKED);
        } else if (a.key == "pick") {
            bool combo = IsClass(c->cls, L"ComboBox");
            int index = -1;
            if (!rest.empty() && rest[0] == L'#') {
                index = _wtoi(rest.c_str() + 1);
            } else {
                for (size_t i = 0; i < c->items.size(); i++)
                    if (c->items[i] == rest) index = (int)i;
            }
            ok = index >= 0 && SendTimeout(c->hwnd, combo ? CB_SETCURSEL : LB_SETCURSEL, index, 0, nullptr);
            if (ok) NotifyParent(c->hwnd, id, combo ? CBN_SELCHANGE : LBN_SELCHANGE);
        }
        Log(s, a, ok);
    }
};

// Times are kept in milliseconds but given in seconds, fractions allowed: 1.5 becomes 1500.
struct Options {
    std::wstring transcript, cmdline, plan, shots, cwd;
    std::wstring program;  // --console: the program's command line
    bool console = false;
    DWORD timeoutMs = 60000, graceMs = 10000;
};

bool ParseOptions(Options* o) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; i < argc; i += 2) {
        std::wstring k = argv[i];
        if (k == L"--console") {
            o->console = true;
            // This option has no value, so one step is taken back: at i = 3 the loop goes on at 4
            // instead of 5.
            i--;
            continue;
        }
        if (k == L"--") {
            // Everything after the first " -- " of the raw command line, as given.
            const wchar_t* raw = wcsstr(GetCommandLineW(), L" -- ");
            if (!raw) return false;
            // Skips the four characters of the separator. The raw text keeps the quotes that
            // splitting into arguments would have removed.
            o->program = raw + 4;
            break;
        }
        if (i + 1 >= argc) return false;
        std::wstring v = argv[i + 1];
        if (k == L"--transcript") o->transcript = v;
        else if (k == L"--cmdline") o->cmdline = v;
        else if (k == L"--plan") o->plan = v;
        else if (k == L"--shots") o->shots = v;
        else if (k == L"--cwd") o->cwd = v;
        else if (k == L"--timeout") o->timeoutMs = (DWORD)(_wtof(v.c_str()) * 1000);
        else if (k == L"--grace") o->graceMs = (DWORD)(_wtof(v.c_str()) * 1000);
        else return false;
    }
    return !o->transcript.empty() && (o->console ? !o->program.empty() : !o->cmdline.empty());
}

}  // namespace

int wmain() {
    Options o;
    if (!ParseOptions(&o)) {
        fprintf(stderr, "usage: uidriver --transcript FILE (--cmdline FILE | --console -- PROGRAM ARGS...) "
                        "[--plan FILE] [--shots DIR] [--timeout S] [--grace S] [--cwd DIR]\n");
        return 2;
    }
    CoInitialize(nullptr);  // the accessibility objects of "names"
    Driver driver;
    if (!driver.transcript.Open(o.transcript)) {
        fprintf(stderr, "uidriver: cannot create the transcript\n");
        return 2;
    }
    std::string cmdline, plan, error;
    if (o.console) {
        cmdline = ToUtf8(o.program);
    } else if (!ReadWholeFile(o.cmdline, &cmdline)) {
        driver.transcript.Write("error", ",\"message\":\"cannot read the command-line file\"");
        return 2;
    }
    while (!cmdline.empty() && (cmdline.back() == '\n' || cmdline.back() == '\r')) cmdline.pop_back();
    if (!o.plan.empty() && (!ReadWholeFile(o.plan, &plan) || !ParsePlan(plan, &driver.rules, &error))) {
        driver.transcript.Write("error", ",\"message\":" + JsonString(FromUtf8(error.empty() ? "cannot read the plan" : error)));
        return 2;
    }
    driver.shotsDir = o.shots;
    if (!driver.Start(FromUtf8(cmdline), o.cwd, o.console)) return 2;
    DWORD code = 0;
    if (!driver.Run(o.timeoutMs, o.graceMs, &code)) {
        if (o.console) fprintf(stderr, "uidriver: the program did not end within the timeout\n");
        return 3;
    }
    if (o.console) return code == 0 ? 0 : code < 256 ? (int)code : 1;
    printf("exit-code: %lu\n", (unsigned long)code);
    return 0;
}
