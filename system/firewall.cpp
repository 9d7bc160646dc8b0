#include "system/firewall.h"

#include <windows.h>
#include <netfw.h>

#include "base/ole.h"
#include "base/crash_guard.h"
#include "base/dll.h"

namespace {

// Codes 10 and 12 each cover two steps, so their meaning depends on the operation: 10 is the image
// path for a program but the number for a port.
constexpr int kNotConnected = 1;
constexpr int kNoManager = 2;
constexpr int kNoPolicy = 3;
constexpr int kNoProfile = 4;
constexpr int kEmptyArgument = 7;
constexpr int kNoObject = 8;
constexpr int kImageOrPortFailed = 10;
constexpr int kNameFailed = 11;
constexpr int kProtocolOrEnableFailed = 12;
constexpr int kNoProgramList = 13;
constexpr int kAddProgramFailed = 15;
constexpr int kNoPortList = 18;
constexpr int kAddPortFailed = 19;
constexpr int kRemoveFailed = 20;
constexpr int kRaised = 27;

typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);

HRESULT CreateFirewallObject(REFCLSID clsid, REFIID iid, void** object) {
    *object = nullptr;
    InitializeOle();
    auto getClass = SystemFunction<GetClassObjectFn>(L"hnetcfg.dll", "DllGetClassObject");
    if (!getClass) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    IClassFactory* factory = nullptr;
    HRESULT hr = getClass(clsid, IID_IClassFactory, (void**)&factory);
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    return hr;
}

// Adding an entry twice counts as success: Add may return 0x800700B7 (error 183), which FAILED
// accepts as a failure, but the result stays 0.
bool AlreadyExists(HRESULT hr) { return hr == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS); }

// Accepts null, which the add operations need: their list pointer is still null when an earlier
// step failed.
template <typename T> void Release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

struct Bstr {
    BSTR value;
    explicit Bstr(const String& wide) : value(SysAllocString((const OLECHAR*)wide.WStr())) {}
    ~Bstr() { SysFreeString(value); }
};

INetFwProfile* Profile(void* p) { return static_cast<INetFwProfile*>(p); }

// An exception is there when the list finds it and it has a name: some
// firewalls (Wine's) answer every question with a blank object.
template <typename T> bool Named(HRESULT found, T* exception) {
    if (FAILED(found) || !exception) return false;
    BSTR name = nullptr;
    bool named = SUCCEEDED(exception->get_Name(&name)) && name && name[0];
    SysFreeString(name);
    exception->Release();
    return named;
}

bool HasProgram(INetFwAuthorizedApplications* apps, BSTR image) {
    INetFwAuthorizedApplication* found = nullptr;
    return Named(apps->Item(image, &found), found);
}

bool HasPort(INetFwOpenPorts* ports, int port, int protocol) {
    INetFwOpenPort* found = nullptr;
    return Named(ports->Item(port, NET_FW_IP_PROTOCOL(protocol), &found), found);
}

void SetExisted(bool* existed, bool value) {
    if (existed) *existed = value;
}

// Every call of the layer: what raises inside the system's code is code 27.
template <typename F> int Guarded(F&& f) {
    // Stays 27 unless f returns, so a crash cannot pass for success.
    int result = kRaised;
    CrashGuarded([&] { result = f(); });
    return result;
}

}  // namespace

int FirewallConnection::Connect() {
    // A second Connect keeps the profile already held and takes no further reference.
    if (profile_) return 0;
    return Guarded([&] {
        INetFwMgr* manager = nullptr;
        if (FAILED(CreateFirewallObject(__uuidof(NetFwMgr), __uuidof(INetFwMgr), (void**)&manager))) return kNoManager;
        INetFwPolicy* policy = nullptr;
        HRESULT hr = manager->get_LocalPolicy(&policy);
        // Released before the result is checked, so the failure return leaks nothing; the policy
        // holds its own reference.
        manager->Release();
        if (FAILED(hr) || !policy) return kNoPolicy;
        INetFwProfile* profile = nullptr;
        hr = policy->get_CurrentProfile(&profile);
        policy->Release();
        if (FAILED(hr) || !profile) return kNoProfile;
        // The reference from get_CurrentProfile passes to profile_ and is given up in Disconnect.
        // Later changes go to the profile that was current at this moment.
        profile_ = profile;
        return 0;
    });
}

void FirewallConnection::Disconnect() {
    if (!profile_) return;
    INetFwProfile* profile = Profile(profile_);
    // Cleared before the release, so that even after a crash in Release no stale pointer is left
    // and another Disconnect does nothing.
    profile_ = nullptr;
    CrashGuarded([&] { profile->Release(); });
}

int FirewallConnection::AddProgram(const String& pathW, const String& nameW, bool* existed) {
    SetExisted(existed, false);
    if (!profile_) return kNotConnected;
    if (pathW.IsEmpty() || nameW.IsEmpty()) return kEmptyArgument;
    return Guarded([&] {
        INetFwAuthorizedApplication* app = nullptr;
        if (FAILED(CreateFirewallObject(__uuidof(NetFwAuthorizedApplication), __uuidof(INetFwAuthorizedApplication),
                                        (void**)&app))) {
            return kNoObject;
        }
        Bstr image(pathW), name(nameW);
        int result = 0;
        INetFwAuthorizedApplications* apps = nullptr;
        HRESULT hr;
        if (FAILED(app->put_ProcessImageFileName(image.value))) result = kImageOrPortFailed;
        else if (FAILED(app->put_Name(name.value))) result = kNameFailed;
        else if (FAILED(app->put_Enabled(VARIANT_TRUE))) result = kProtocolOrEnableFailed;
        else if (FAILED(Profile(profile_)->get_AuthorizedApplications(&apps)) || !apps) result = kNoProgramList;
        else if (HasProgram(apps, image.value)) SetExisted(existed, true);
        else if (FAILED(hr = apps->Add(app)) && !AlreadyExists(hr)) result = kAddProgramFailed;
        else SetExisted(existed, AlreadyExists(hr));
        Release(apps);
        app->Release();
        return result;
    });
}

int FirewallConnection::RemoveProgram(const String& pathW) {
    if (!profile_) return kNotConnected;
    if (pathW.IsEmpty()) return kEmptyArgument;
    return Guarded([&] {
        INetFwAuthorizedApplications* apps = nullptr;
        if (FAILED(Profile(profile_)->get_AuthorizedApplications(&apps)) || !apps) return kNoProgramList;
        Bstr image(pathW);
        // The image path alone identifies the entry; the name given when it was added plays no
        // part.
        int result = FAILED(apps->Remove(image.value)) ? kRemoveFailed : 0;
        apps->Release();
        return result;
    });
}

int FirewallConnection::OpenPort(int port, int protocol, const String& nameW, bool* existed) {
    SetExisted(existed, false);
    if (!profile_) return kNotConnected;
    if (nameW.IsEmpty()) return kEmptyArgument;
    return Guarded([&] {
        INetFwOpenPort* open = nullptr;
        if (FAILED(CreateFirewallObject(__uuidof(NetFwOpenPort), __uuidof(INetFwOpenPort), (void**)&open))) {
            return kNoObject;
        }
        Bstr name(nameW);
        int result = 0;
        INetFwOpenPorts* ports = nullptr;
        HRESULT hr;
        if (FAILED(open->put_Port(port))) result = kImageOrPortFailed;
        else if (FAILED(open->put_Name(name.value))) result = kNameFailed;
        else if (FAILED(open->put_Protocol(NET_FW_IP_PROTOCOL(protocol)))) result = kProtocolOrEnableFailed;
        else if (FAILED(open->put_Enabled(VARIANT_TRUE))) result = kProtocolOrEnableFailed;
        else if (FAILED(Profile(profile_)->get_GloballyOpenPorts(&ports)) || !ports) result = kNoPortList;
        else if (HasPort(ports, port, protocol)) SetExisted(existed, true);
        else if (FAILED(hr = ports->Add(open)) && !AlreadyExists(hr)) result = kAddPortFailed;
        else SetExisted(existed, AlreadyExists(hr));
        Release(ports);
        open->Release();
        return result;
    });
}

int FirewallConnection::ClosePort(int port, int protocol) {
    if (!profile_) return kNotConnected;
    return Guarded([&] {
        INetFwOpenPorts* ports = nullptr;
        if (FAILED(Profile(profile_)->get_GloballyOpenPorts(&ports)) || !ports) return kNoPortList;
        // Number and protocol together identify the entry: port 8080 opened with protocol 6 (TCP)
        // is not closed by 8080 with 17 (UDP).
        int result = FAILED(ports->Remove(port, NET_FW_IP_PROTOCOL(protocol))) ? kRemoveFailed : 0;
        ports->Release();
        return result;
    });
}
