// A small window with one control of each kind the UI driver handles, for the
// harness's own tests. "Done" (id 1) writes the controls' states and the raw
// command line as UTF-8 to the file named by the first argument, asks a
// yes/no question that the driver must answer, and exits with 0xC0DE0000 plus
// the answer, so that a test sees the full 32-bit exit code.
#include <windows.h>

#include <string>

namespace {

// These ids are the contract with the driver: it addresses a control by number, so a changed value
// here breaks the tests that use it.
enum { kDone = 1, kEdit = 101, kList = 102, kCombo = 103, kCheck = 104, kRadioA = 105, kRadioB = 106 };

std::wstring g_outPath;

// GetDlgItemTextW cuts a longer text to 511 characters plus the terminator. It works for a child
// of an ordinary window too, so the parent need not be a dialog.
std::wstring Text(HWND dlg, int id) {
    wchar_t buf[512];
    GetDlgItemTextW(dlg, id, buf, 512);
    return buf;
}

// List boxes and combo boxes answer the same two questions through different messages, so the flag
// picks the matching pair.
std::wstring Selected(HWND dlg, int id, bool combo) {
    HWND h = GetDlgItem(dlg, id);
    LRESULT sel = SendMessageW(h, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    // LB_ERR and CB_ERR are both -1, which means that nothing is selected. The saved line then
    // ends right after its equals sign, as in "list=".
    if (sel < 0) return L"";
    wchar_t buf[256];
    SendMessageW(h, combo ? CB_GETLBTEXT : LB_GETTEXT, sel, (LPARAM)buf);
    return buf;
}

void Save(HWND w) {
    std::wstring out = L"cmdline=" + std::wstring(GetCommandLineW()) + L"\nedit=" + Text(w, kEdit) + L"\nlist=" +
                       Selected(w, kList, false) + L"\ncombo=" + Selected(w, kCombo, true) +
                       L"\ncheck=" + std::to_wstring(IsDlgButtonChecked(w, kCheck)) +
                       L"\nradio=" + (IsDlgButtonChecked(w, kRadioB) ? L"B" : L"A") + L"\n";
    // The first call only measures. Because the length is passed explicitly, n counts no
    // terminator and the file gets no trailing NUL.
    int n = WideCharToMultiByte(CP_UTF8, 0, out.c_str(), (int)out.size(), nullptr, 0, nullptr, nullptr);
    std::string bytes(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, out.c_str(), (int)out.size(), &bytes[0], n, nullptr, nullptr);
    HANDLE f = CreateFileW(g_outPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(f);
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int y, int h = 24) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, y, 260, h, parent,
                           (HMENU)(INT_PTR)id, GetModuleHandleW(nullptr), nullptr);
}

LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE: {
            Child(w, L"Edit", L"initial", WS_BORDER | ES_AUTOHSCROLL, kEdit, 10);
            HWND list = Child(w, L"ListBox", nullptr, WS_BORDER | LBS_NOTIFY, kList, 40, 60);
            // For a combo box the height includes the list that drops down, hence 120 for a
            // control that shows a single line when closed.
            HWND combo = Child(w, L"ComboBox", nullptr, CBS_DROPDOWNLIST, kCombo, 110, 120);
            for (const wchar_t* item : {L"Alpha", L"Beta", L"Gamma"}) {
                SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)item);
                SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)item);
            }
            Child(w, L"Button", L"Option", BS_AUTOCHECKBOX, kCheck, 140);
            // WS_GROUP starts the radio group here. Radio B lacks it and so belongs to the same
            // group, which makes a click on one clear the other.
            Child(w, L"Button", L"Radio A", BS_AUTORADIOBUTTON | WS_GROUP, kRadioA, 170);
            Child(w, L"Button", L"Radio B", BS_AUTORADIOBUTTON, kRadioB, 200);
            CheckDlgButton(w, kRadioA, BST_CHECKED);
            Child(w, L"Button", L"Done", BS_DEFPUSHBUTTON, kDone, 230);
            return 0;
        }
        case WM_COMMAND:
            // The list and the combo box send WM_COMMAND as well, so both the id and the
            // notification code are checked.
            if (LOWORD(wp) == kDone && HIWORD(wp) == BN_CLICKED) {
                Save(w);
                // The file is already closed when the question appears, so a driver can read it
                // while the box is open. "No" is the default button, so Enter alone answers IDNO.
                int answer = MessageBoxW(w, L"Saved. Quit now?", L"UI target", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
                DestroyWindow(w);
                // IDYES is 6 and IDNO is 7, which gives 0xC0DE0006 or 0xC0DE0007.
                PostQuitMessage(0xC0DE0000 + answer);
            }
            return 0;
        // Closing the window saves nothing and leaves the low word 0, which tells this exit apart
        // from an answered question.
        case WM_CLOSE:
            DestroyWindow(w);
            PostQuitMessage(0xC0DE0000);
            return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int wmain() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    g_outPath = argc > 1 ? argv[1] : L"uitarget.txt";
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"KhUiTarget";
    RegisterClassW(&wc);
    CreateWindowExW(0, wc.lpszClassName, L"UI target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 300, nullptr,
                    nullptr, instance, nullptr);
    MSG m;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, and the comparison ends the loop on
    // both.
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // WM_QUIT carries the value given to PostQuitMessage in wParam.
    return (int)m.wParam;
}
