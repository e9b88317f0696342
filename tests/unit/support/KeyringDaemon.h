#pragma once

// Tests only: the gnome-keyring of the private D-Bus session that tests/with-keyring set up, as a
// user's keyring behaves now and then: restarted (an update, a crash and its restart by the
// session) or hung (stopped, so that nothing it is asked is ever answered).

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace KeyringDaemon {

inline QString dbus(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("dbus-send"),
        QStringList { QStringLiteral("--session"), QStringLiteral("--print-reply"),
            QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/") }
            + args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The process that owns the Secret Service's name now; 0 when none does.
inline pid_t pid()
{
    const QString reply = dbus({ QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
        QStringLiteral("string:org.freedesktop.secrets") });
    const int at = reply.indexOf(QLatin1String("uint32 "));
    return at < 0 ? 0 : pid_t(reply.mid(at + 7).trimmed().toLongLong());
}

inline bool serviceUp()
{
    return dbus(
        { QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets") })
        .contains(QLatin1String("boolean true"));
}

// Ends the daemon and starts a new one, unlocked, on the same keyring files: what was stored
// stays, but every session a client had opened with the old one is gone.
inline bool restart()
{
    const pid_t old = pid();
    if (old <= 0 || ::kill(old, SIGTERM) != 0)
        return false;
    QElapsedTimer t;
    t.start();
    while (serviceUp() && t.elapsed() < 10000)
        QThread::msleep(50);
    QProcess start;
    start.start(
        QStringLiteral("gnome-keyring-daemon"), { QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    start.write("\n");
    start.closeWriteChannel();
    if (!start.waitForFinished(10000))
        return false;
    while (!serviceUp() && t.elapsed() < 20000)
        QThread::msleep(50);
    return serviceUp() && pid() != old;
}

// Stopped, the daemon keeps its name on the bus and answers nothing until it goes on.
inline bool pause(bool stopped)
{
    const pid_t p = pid();
    return p > 0 && ::kill(p, stopped ? SIGSTOP : SIGCONT) == 0;
}

} // namespace KeyringDaemon
