#include "shell/shell_link.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "base/ole.h"
#include "base/file_ops.h"

namespace {

// Releases a COM interface at the end of its scope.
template <typename T>
struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        // p stays null when the interface was never obtained.
        if (p) p->Release();
    }
};

String WorkingFolder(const String& folder) {
    String out = folder;
    out.TrimW();
    while (out.WLen() > 0 && out.AtW(out.WLen() - 1) == '\\') out.RemoveLastW(1);
    // "C:\" has just been cut to "C:", which would mean the current folder of that drive, so the
    // backslash is put back.
    if (out.WLen() == 2 && out.AtW(1) == ':') out.AppendW(L"\\");
    return out;
}

int ShowCommand(unsigned flags) {
    // Minimised wins when both flags are set.
    if (flags & kLinkMinimised) return SW_SHOWMINNOACTIVE;
    if (flags & kLinkMaximised) return SW_SHOWMAXIMIZED;
    return SW_SHOWNORMAL;
}

void SetLastErrorFrom(HRESULT hr) {
    // A wrapped Win32 error is unwrapped, so 0x80070005 becomes 5 (access denied); other codes are
    // kept whole.
    SetLastError(HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : (DWORD)hr);
}

}  // namespace

String LinkFilePath(const String& linkPath) {
    String path = linkPath;
    if (!path.EndsWithIW(L".lnk")) path.AppendW(L".lnk");
    return path;
}

bool MakeShellLink(const String& linkPath, const String& target, const String& arguments,
                   const String& workingFolder, const String& icon, unsigned flags,
                   const String& description) {
    String path = LinkFilePath(linkPath);
    InitializeOle();
    ComRef<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link.p));
    if (FAILED(hr)) {
        SetLastErrorFrom(hr);
        return false;
    }
    link.p->SetPath(target.WStr());
    link.p->SetIconLocation(icon.IsEmpty() ? target.WStr() : icon.WStr(), 0);
    if (!arguments.IsEmpty()) link.p->SetArguments(arguments.WStr());
    link.p->SetShowCmd(ShowCommand(flags));
    if (!description.IsEmpty()) link.p->SetDescription(description.WStr());
    String folder = WorkingFolder(workingFolder);
    if (!folder.IsEmpty()) link.p->SetWorkingDirectory(folder.WStr());
    dir::CreateForFileW(path);
    ComRef<IPersistFile> file;
    hr = link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p));
    if (SUCCEEDED(hr)) hr = file.p->Save(path.WStr(), TRUE);
    if (FAILED(hr)) SetLastErrorFrom(hr);
    return SUCCEEDED(hr);
}

bool ShellVerb(const String& path, const wchar_t* verb) {
    // The extended call leaves the reason of a refusal as the last error and
    // shows no error box of its own.
    InitializeOle();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb;
    info.lpFile = path.WStr();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}
