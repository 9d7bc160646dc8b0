// What the system firewall reports, asked through its COM interfaces the
// usual way (the COM registry), independently of the installer's layer:
//   firewall_probe.exe app:C:\path\tool.exe port:47001:6 ...
// prints one line per query: "app <path> <hresult> <name>" or
// "port <n> <protocol> <hresult> <name>", then "programs <count>" and
// "ports <count>".
#include <windows.h>
#include <netfw.h>
#include <stdio.h>
#include <wchar.h>

namespace {

// Returns a reference the caller must release, or null when the manager, its policy or the profile
// can't be had. The profile holds its own reference, so the policy and the manager can be released
// before it is used.
INetFwProfile* CurrentProfile() {
    INetFwMgr* manager = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(NetFwMgr), nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwMgr),
                                (void**)&manager)))
        return nullptr;
    INetFwPolicy* policy = nullptr;
    INetFwProfile* profile = nullptr;
    if (SUCCEEDED(manager->get_LocalPolicy(&policy)) && policy) {
        policy->get_CurrentProfile(&profile);
        policy->Release();
    }
    manager->Release();
    return profile;
}

// A failed lookup is a result too: its HRESULT is printed with an empty name, so a query that
// reaches this function gives one line either way. SysFreeString accepts null, so the name needs
// no check.
void QueryProgram(INetFwAuthorizedApplications* apps, const wchar_t* path) {
    BSTR image = SysAllocString(path);
    INetFwAuthorizedApplication* app = nullptr;
    HRESULT hr = apps->Item(image, &app);
    BSTR name = nullptr;
    if (SUCCEEDED(hr) && app) app->get_Name(&name);
    wprintf(L"app %ls 0x%08lx %ls\n", path, (unsigned long)hr, name ? name : L"");
    SysFreeString(name);
    if (app) app->Release();
    SysFreeString(image);
}

// The protocol is the IP protocol number, so "port:47001:6" asks for TCP port 47001.
void QueryPort(INetFwOpenPorts* ports, long port, long protocol) {
    INetFwOpenPort* open = nullptr;
    HRESULT hr = ports->Item(port, NET_FW_IP_PROTOCOL(protocol), &open);
    BSTR name = nullptr;
    if (SUCCEEDED(hr) && open) open->get_Name(&name);
    wprintf(L"port %ld %ld 0x%08lx %ls\n", port, protocol, (unsigned long)hr, name ? name : L"");
    SysFreeString(name);
    if (open) open->Release();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // COM must be initialized on this thread before CurrentProfile creates the manager, and the
    // interfaces are released before CoUninitialize.
    CoInitialize(nullptr);
    INetFwProfile* profile = CurrentProfile();
    if (!profile) {
        wprintf(L"no profile\n");
        return 2;
    }
    INetFwAuthorizedApplications* apps = nullptr;
    INetFwOpenPorts* ports = nullptr;
    profile->get_AuthorizedApplications(&apps);
    profile->get_GloballyOpenPorts(&ports);
    for (int i = 1; i < argc; ++i) {
        // The path starts after the four characters of "app:", so its own colon, as in "C:\", does
        // no harm.
        if (apps && !wcsncmp(argv[i], L"app:", 4)) QueryProgram(apps, argv[i] + 4);
        long port = 0, protocol = 0;
        // Both numbers must be read; "port:47001" yields one and is passed over without a line.
        if (ports && swscanf(argv[i], L"port:%ld:%ld", &port, &protocol) == 2) QueryPort(ports, port, protocol);
    }
    long count = -1;
    if (apps && SUCCEEDED(apps->get_Count(&count))) wprintf(L"programs %ld\n", count);
    count = -1;
    if (ports && SUCCEEDED(ports->get_Count(&count))) wprintf(L"ports %ld\n", count);
    if (apps) apps->Release();
    if (ports) ports->Release();
    profile->Release();
    CoUninitialize();
    return 0;
}
