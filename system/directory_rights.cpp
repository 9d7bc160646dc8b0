/*
 * Gives the built-in Users group modify rights on a folder by reading its access list, merging one
 * entry into it and writing the result back. The logging function wraps the one that returns an
 * error code, and that one runs the merge under a crash guard. A separate reader returns the list
 * as text.
 */
#include "system/directory_rights.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "base/crash_guard.h"
#include "base/error_text.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "records/install_log.h"

namespace {

uint32_t MergeUsersEntry(const String& folderW) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID users = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0,
                                  &users)) {
        return ERROR_INVALID_SID;  // 1319
    }
    PACL existing = nullptr, merged = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    LPWSTR name = (LPWSTR)folderW.WStr();
    // existing points into descriptor and is not an allocation of its own, so only descriptor and
    // merged are freed below.
    DWORD error = GetNamedSecurityInfoW(name, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &existing,
                                        nullptr, &descriptor);
    if (error == ERROR_SUCCESS) {
        EXPLICIT_ACCESSW access = {};
        access.grfAccessPermissions = kUsersModifyRights;
        // GRANT_ACCESS adds to rights the group already has; SET_ACCESS would replace them.
        access.grfAccessMode = GRANT_ACCESS;
        access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
        access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        access.Trustee.ptstrName = (LPWSTR)users;
        error = SetEntriesInAclW(1, &access, existing, &merged);
    }
    if (error == ERROR_SUCCESS) {
        // Writing by name also passes the inheritable entry on to files and sub-folders already
        // present.
        error = SetNamedSecurityInfoW(name, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, merged,
                                      nullptr);
    }
    if (merged) LocalFree(merged);
    if (descriptor) LocalFree(descriptor);
    FreeSid(users);
    return error;
}

}  // namespace

uint32_t GrantUsersModifyRights(const String& folderW) {
    // Keeps this value unless the guarded code runs to its end, so a crash is reported as an error
    // and not as 0.
    uint32_t result = kErrorCrashed;
    CrashGuarded([&] {
        result = dir::ExistsW(folderW) ? MergeUsersEntry(folderW) : ERROR_PATH_NOT_FOUND;
    });
    return result;
}

void GrantDirectoryRights(const String& folder) {
    AppendLogConcat("Granting rights to directory \"", folder.CStr(), "\"...", nullptr);
    uint32_t result = GrantUsersModifyRights(path::NarrowToWide(folder));
    if (result == 0) AppendLog("OK\r\n");
    else AppendLogFormat("FAILED code %u: %s\r\n\r\n", unsigned(result), ErrorTextA(result).CStr());
}

String AccessListText(const String& pathW) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL acl = nullptr;
    String text;
    if (GetNamedSecurityInfoW((LPWSTR)pathW.WStr(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return text;
    }
    LPWSTR sddl = nullptr;
    // Without an access list acl is null and the text stays empty, the same answer as for a failed
    // read.
    if (acl && ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                                     DACL_SECURITY_INFORMATION, &sddl, nullptr)) {
        text.AssignW(sddl);
        LocalFree(sddl);
    }
    LocalFree(descriptor);
    return text;
}
