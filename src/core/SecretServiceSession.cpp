#include "SecretServiceSession.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
#include <dlfcn.h>
#endif

namespace SecretServiceSession {

#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
bool forget()
{
    // Only a library that is there already; the program is not built against it. The declaration
    // is libsecret's own (secret-service.h): void secret_service_disconnect(void).
    void *secret = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!secret)
        return false;
    using Disconnect = void (*)();
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(secret, "secret_service_disconnect"));
    if (disconnect)
        disconnect();
    dlclose(secret);
    return disconnect != nullptr;
}
#else
bool forget()
{
    return false;
}
#endif

} // namespace SecretServiceSession
