#pragma once

// The session that the keychain's library on Linux (libsecret, which QtKeychain loads at run time)
// keeps open with the Secret Service for the whole run. A keyring daemon that restarts knows
// nothing of it, and every job after the restart fails ("The session wrapping the secret does not
// exist") until the program ends. forget() drops the library's shared connection, so that its
// next job connects and opens a session anew with the daemon there now. A no-op where libsecret is
// not loaded (Android, iOS, another backend, no keychain used yet).
namespace SecretServiceSession {
// True when there was a connection to drop.
bool forget();
} // namespace SecretServiceSession
