#pragma once

// Shared by the hostile-server tests: the misbehaving server as a child process, and the bounds
// every such test runs under.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>

#include <sys/resource.h>

namespace Hostile {

#if defined(__SANITIZE_ADDRESS__)
#define SKARNEL_HOSTILE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKARNEL_HOSTILE_ASAN 1
#endif
#endif

// Caps the address space of this process (or, called in a child before exec, of the child): memory
// that grows without bound then ends in a failed allocation instead of taking the machine. Left
// out under AddressSanitizer, which reserves terabytes of address space for itself.
inline void limitAddressSpace(rlim_t bytes)
{
#ifndef SKARNEL_HOSTILE_ASAN
    const rlimit limit { bytes, bytes };
    setrlimit(RLIMIT_AS, &limit);
#else
    (void)bytes;
#endif
}

inline constexpr rlim_t MiB = 1024 * 1024;

// The resident peak of this process since the last resetPeak(), in bytes (Linux).
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

inline qint64 peakResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    return hwm.match(QString::fromLatin1(f.readAll())).captured(1).toLongLong() * 1024;
}

// Bytes this process has handed to write() so far, to files and sockets alike (Linux): a bound
// on what a download can have put on disk, even in an unnamed temporary file.
inline qint64 bytesWritten()
{
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression wchar(QStringLiteral("wchar:\\s*(\\d+)"));
    return wchar.match(QString::fromLatin1(f.readAll())).captured(1).toLongLong();
}

inline QString dataFile(const QString &name)
{
    return QStringLiteral(SKARNEL_TEST_DATA "/soap/") + name;
}

// skarnel-hostile-server with a mode, serving the contract's WSDL and good replies for logon and
// getTree wherever the mode does not apply.
class Server
{
public:
    // options: more of the server's options, e.g. --good-first N.
    explicit Server(const QString &mode, const QString &on = QString(), const QStringList &options = {})
    {
        QStringList args { QStringLiteral("--wsdl"), QStringLiteral(SKARNEL_SOURCE_DIR "/contract/sk.wsdl"),
            QStringLiteral("--canned"), QStringLiteral("logon=") + dataFile(QStringLiteral("php/logon.xml")),
            QStringLiteral("--canned"), QStringLiteral("getTree=") + dataFile(QStringLiteral("php/getTree-main.xml")),
            QStringLiteral("--mode"), mode };
        if (!on.isEmpty())
            args << QStringLiteral("--on") << on;
        args << options;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SKARNEL_HOSTILE_SERVER), args);
        if (!m_process.waitForStarted(5000))
            return;
        while (m_out.indexOf('\n') < 0 && m_process.waitForReadyRead(5000))
            m_out += m_process.readAllStandardOutput();
        static const QRegularExpression ports(QStringLiteral("^PORT (\\d+) ELSEWHERE (\\d+)"));
        const auto match = ports.match(QString::fromLatin1(m_out));
        m_port = match.captured(1).toUShort();
        m_elsewhere = match.captured(2).toUShort();
        m_out = m_out.mid(m_out.indexOf('\n') + 1);
    }
    ~Server()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    quint16 elsewherePort() const { return m_elsewhere; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/sk2/").arg(m_port); }
    // An attached document's file URL, with a session in its query as the client builds it.
    QString documentUrl(const QString &label = QStringLiteral("Manual.pdf")) const
    {
        return base() + QStringLiteral("modules/file/action.php/") + label
            + QStringLiteral("?SK_SESSION=5e55i0nf00d&id=7");
    }
    // One line per request that reached the other host.
    QStringList elsewhereRequests() { return linesStarting("ELSEWHERE "); }
    // How many requests of the operation ("getTree", "wsdl", "document") reached the server.
    int requests(const QString &operation)
    {
        return int(linesStarting("REQUEST " + operation.toUtf8()).count(QStringLiteral("REQUEST ") + operation));
    }

private:
    QStringList linesStarting(const QByteArray &prefix)
    {
        m_out += m_process.readAllStandardOutput();
        QStringList lines;
        for (const QByteArray &line : m_out.split('\n')) {
            if (line.startsWith(prefix))
                lines << QString::fromUtf8(line);
        }
        return lines;
    }

    QProcess m_process;
    QByteArray m_out;
    quint16 m_port = 0;
    quint16 m_elsewhere = 0;
};

} // namespace Hostile
