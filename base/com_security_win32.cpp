#include <windows.h>

#include <aclapi.h>
#include <objbase.h>

#include "base/ole.h"
#include "base/error_text.h"
#include "base/restore_point.h"

namespace {

// count says how many entries of rids belong to the SID; a one-part SID leaves the second at 0.
struct WellKnownSid {
    BYTE count;
    DWORD rids[2];
    const wchar_t* failure;
};

// In the order System Restore's documentation builds them.
const WellKnownSid kSids[] = {
    {2, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}, L"Unable to create admin SID."},
    {1, {SECURITY_LOCAL_SERVICE_RID, 0}, L"Unable to create local service SID."},
    {1, {SECURITY_NETWORK_SERVICE_RID, 0}, L"Unable to create network service SID."},
    {1, {SECURITY_PRINCIPAL_SELF_RID, 0}, L"Unable to create self SID."},
    {1, {SECURITY_LOCAL_SYSTEM_RID, 0}, L"Unable to create local system SID."},
};
constexpr int kSidCount = sizeof(kSids) / sizeof(kSids[0]);

// Frees the SIDs on each way out, including a failure halfway through the loop, when the remaining
// entries are still null.
struct Sids {
    PSID sid[kSidCount] = {};
    ~Sids() {
        for (PSID s : sid)
            if (s) FreeSid(s);
    }
};

bool gComSecuritySet = false;

}  // namespace

bool SetProcessComSecurity(String* error) {
    // A second CoInitializeSecurity answers RPC_E_TOO_LATE; ours is in place.
    if (gComSecuritySet) return true;
    InitializeOle();
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    Sids sids;
    EXPLICIT_ACCESSW access[kSidCount] = {};
    for (int i = 0; i < kSidCount; ++i) {
        const WellKnownSid& w = kSids[i];
        if (!AllocateAndInitializeSid(&nt, w.count, w.rids[0], w.rids[1], 0, 0, 0, 0, 0, 0,
                                      &sids.sid[i])) {
            error->AssignW(w.failure);
            return false;
        }
        access[i].grfAccessPermissions = COM_RIGHTS_EXECUTE | COM_RIGHTS_EXECUTE_LOCAL;
        access[i].grfAccessMode = SET_ACCESS;
        access[i].grfInheritance = NO_INHERITANCE;
        access[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access[i].Trustee.TrusteeType = TRUSTEE_IS_GROUP;
        access[i].Trustee.ptstrName = static_cast<LPWSTR>(sids.sid[i]);
    }
    ACL* acl = nullptr;
    if (SetEntriesInAclW(kSidCount, access, nullptr, &acl) != ERROR_SUCCESS) {
        error->AssignW(L"Unable to create ACL.");
        return false;
    }
    SECURITY_DESCRIPTOR descriptor;
    bool ok = false;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION))
        error->AssignW(L"Unable to create security descriptor.");
    else if (!SetSecurityDescriptorOwner(&descriptor, sids.sid[0], FALSE))
        error->AssignW(L"Unable to set owner.");
    else if (!SetSecurityDescriptorGroup(&descriptor, sids.sid[0], FALSE))
        error->AssignW(L"Unable to set group.");
    else if (!SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE))
        error->AssignW(L"Unable to set ACL.");
    else
        ok = true;
    if (ok) {
        const HRESULT hr = CoInitializeSecurity(
            &descriptor, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
            RPC_C_IMP_LEVEL_IDENTIFY, nullptr, EOAC_DISABLE_AAA | EOAC_NO_CUSTOM_MARSHAL, nullptr);
        if (FAILED(hr)) {
            error->FormatW(L"Error 0x%08X: ", static_cast<unsigned>(hr));
            error->Append(HResultText(hr));
            ok = false;
        } else {
            gComSecuritySet = true;
        }
    }
    LocalFree(acl);
    return ok;
}
