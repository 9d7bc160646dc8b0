// A program with one top-level window of a given class and title, for the
// application-closing scenarios. It appends what happened to it to a marker
// file: "started", then "closed" (WM_CLOSE honoured), "close-ignored",
// "quit" (WM_QUIT) or "expired" (its lifetime ran out). A terminated process
// writes nothing more.
//
//   close_target.exe CLASS TITLE MARKER [normal|ignore-close|hang] [LIFETIME_MS]
//
// "hang" stops handling messages once the window exists.
#include <windows.h>

#include <string>

namespace {

std::wstring g_marker;
std::wstring g_mode = L"normal";
bool g_destroyed = false;

void Note(const char* line) {
    HANDLE f = CreateFileW(g_marker.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(f, line, (DWORD)strlen(line), &written, nullptr);
    WriteFile(f, "\n", 1, &written, nullptr);
    CloseHandle(f);
}

LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CLOSE:
            if (g_mode == L"ignore-close") {
                Note("close-ignored");
                return 0;
            }
            Note("closed");
            DestroyWindow(w);
            return 0;
        case WM_TIMER:
            Note("expired");
            DestroyWindow(w);
            return 0;
        case WM_DESTROY:
            g_destroyed = true;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    g_marker = argv[3];
    if (argc > 4) g_mode = argv[4];
    UINT lifetime = argc > 5 ? (UINT)_wtoi(argv[5]) : 0;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = argv[1];
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, argv[1], argv[2], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 120, nullptr,
                             nullptr, wc.hInstance, nullptr);
    if (!w) return 3;
    if (lifetime) SetTimer(w, 1, lifetime, nullptr);
    Note("started");
    if (g_mode == L"hang") {
        Sleep(INFINITE);
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (!g_destroyed) Note("quit");
    return 0;
}
