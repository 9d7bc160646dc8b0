/*
 * Derives the key through bcrypt.dll, whose functions are looked up at run time. The algorithm
 * handle is opened, used for one derivation and closed again within the call.
 */
#include "base/pbkdf2.h"

#include <windows.h>

#include "base/dll.h"
#include "base/string.h"

namespace {

typedef LONG(WINAPI* OpenAlgorithmFn)(void**, LPCWSTR, LPCWSTR, ULONG);
typedef LONG(WINAPI* CloseAlgorithmFn)(void*, ULONG);
typedef LONG(WINAPI* DeriveFn)(void*, UCHAR*, ULONG, UCHAR*, ULONG, ULONGLONG, UCHAR*, ULONG, ULONG);
constexpr ULONG kHmacFlag = 0x00000008;  // BCRYPT_ALG_HANDLE_HMAC_FLAG

}  // namespace

bool DerivePbkdf2Sha256(const String& password, const String& salt, uint32_t iterations, int keyBytes,
                        String& key) {
    // Vista and later; looked up so that older systems still start.
    auto open = SystemFunction<OpenAlgorithmFn>(L"bcrypt.dll", "BCryptOpenAlgorithmProvider");
    auto close = SystemFunction<CloseAlgorithmFn>(L"bcrypt.dll", "BCryptCloseAlgorithmProvider");
    auto derive = SystemFunction<DeriveFn>(L"bcrypt.dll", "BCryptDeriveKeyPBKDF2");
    // Bad arguments and absent functions fail here, before key is touched.
    if (!open || !close || !derive || iterations == 0 || keyBytes <= 0) return false;
    void* algorithm = nullptr;
    if (open(&algorithm, L"SHA256", nullptr, kHmacFlag) < 0) return false;
    // The derivation writes straight into the string's buffer, so it needs its full length first.
    key.SetLen(keyBytes);
    LONG status = derive(algorithm, (UCHAR*)password.Data(), ULONG(password.Len()), (UCHAR*)salt.Data(),
                         ULONG(salt.Len()), iterations, (UCHAR*)key.Data(), ULONG(keyBytes), 0);
    // Closing comes before the status is examined, so the handle is released on failure too.
    close(algorithm, 0);
    if (status < 0) key.Clear();
    return status >= 0;
}
