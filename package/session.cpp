#include "package/session.h"

#include <new>

InstallSession& Session() {
    // Never destroyed: the exit routine and the fatal path use it up to the
    // last moment, after static destructors may already have run.
    alignas(InstallSession) static unsigned char storage[sizeof(InstallSession)];
    static InstallSession* session = new (storage) InstallSession();
    return *session;
}
