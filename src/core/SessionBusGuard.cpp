#include "SessionBusGuard.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
#include <dlfcn.h>
#endif

namespace SessionBusGuard {

#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
namespace {

// GLib's D-Bus functions, looked up in the library the keychain loaded; the program is not built
// against GLib. The declarations are GLib's own (gio/gdbusconnection.h), with its objects opaque.
using AsyncReady = void (*)(void *source, void *result, void *data);
using BusGet = void (*)(int busType, void *cancellable, AsyncReady callback, void *data);
using BusGetFinish = void *(*)(void *result, void **error);
using SetExitOnClose = void (*)(void *connection, int exitOnClose);
using Unref = void (*)(void *object);
using ErrorFree = void (*)(void *error);
constexpr int G_BUS_TYPE_SESSION = 2;

struct Gio
{
    BusGet busGet = nullptr;
    BusGetFinish busGetFinish = nullptr;
    SetExitOnClose setExitOnClose = nullptr;
    Unref unref = nullptr;
    ErrorFree errorFree = nullptr;

    bool load()
    {
        if (busGet)
            return true;
        // Only a library that is there already: loading GLib for this would be a waste.
        void *gio = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!gio)
            return false;
        busGet = reinterpret_cast<BusGet>(dlsym(gio, "g_bus_get"));
        busGetFinish = reinterpret_cast<BusGetFinish>(dlsym(gio, "g_bus_get_finish"));
        setExitOnClose = reinterpret_cast<SetExitOnClose>(dlsym(gio, "g_dbus_connection_set_exit_on_close"));
        unref = reinterpret_cast<Unref>(dlsym(gio, "g_object_unref"));
        errorFree = reinterpret_cast<ErrorFree>(dlsym(gio, "g_error_free"));
        // The library stays loaded with the keychain's reference; ours is not needed.
        dlclose(gio);
        if (!busGet || !busGetFinish || !setExitOnClose || !unref || !errorFree) {
            busGet = nullptr;
            return false;
        }
        return true;
    }
};

Gio &gio()
{
    static Gio g;
    return g;
}

void gotConnection(void *, void *result, void *)
{
    Gio &g = gio();
    void *error = nullptr;
    if (void *connection = g.busGetFinish(result, &error)) {
        g.setExitOnClose(connection, 0);
        g.unref(connection);
    }
    if (error)
        g.errorFree(error);
}

} // namespace

void keepRunningWhenTheBusGoes()
{
    // The shared connection, or a new one when the last was closed: the answer comes through
    // GLib's main context, which Qt's event loop runs on Linux.
    if (gio().load())
        gio().busGet(G_BUS_TYPE_SESSION, nullptr, gotConnection, nullptr);
}
#else
void keepRunningWhenTheBusGoes()
{ }
#endif

} // namespace SessionBusGuard
