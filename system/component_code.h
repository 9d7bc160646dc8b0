#pragma once

// Registration code that lives in the components themselves: COM servers
// register through regsvr32 first and, when that fails, in this process
// through their own entry points; type libraries through the system's
// automation library. Both directions, for the installation and for the
// removal of a shared file whose last user is gone.

#include <cstdint>

#include "base/fr_core.h"

// COM server at pathW (UTF-16): 0 when registered (regsvr32's exit code 0,
// or the server's own DllRegisterServer succeeded), else regsvr32's result.
// *crashed tells whether the server's own code crashed in this process; a
// crash while it is loaded is the caller's to guard.
uint32_t RegisterComServer(const String& pathW, bool* crashed);
// The same with /u and DllUnregisterServer.
uint32_t UnregisterComServer(const String& pathW, bool* crashed);

// S_OK or the failing HRESULT.
long RegisterTypeLibrary(const String& pathW);
long UnregisterTypeLibrary(const String& pathW);
