#pragma once

// Keeps the program running when the session bus goes away. The keychain's library on Linux
// (libsecret, which QtKeychain loads at run time) talks over GLib's shared session-bus
// connection, and GLib ends the whole process with SIGTERM when the bus closes that connection
// (its "exit-on-close"). The guard turns that off, on the connection of the moment: call it
// whenever the keychain is about to be used. Without the bus the keychain then fails its jobs, as
// when there is no bus at start. Nothing waits: the connection is asked for asynchronously. A
// no-op where GLib's D-Bus library is not loaded (Android, iOS, no keychain used yet).
namespace SessionBusGuard {
void keepRunningWhenTheBusGoes();
} // namespace SessionBusGuard
