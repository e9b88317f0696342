#pragma once

// Shared by the document opener's tests: a real HTTP server with the documentation server's file
// action, a capture of the opener's log lines, and a record of the opener's events in order.

#include "extensions/FileLoaderController.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include "common/LoopbackServer.h"

// GET <base>modules/file/action.php/<label>?SK_SESSION=<session>&id=<id> on 127.0.0.1, port 0.
// A request without the session is refused (403); failNext(n) fails the next n requests.
class FileActionServer
{
public:
    static constexpr const char *SESSION = "f00dfeed5e55i0n";

    FileActionServer()
    {
        m_server.route(
            "/sk2/modules/file/action\\.php/<arg>", [this](const QString &label, const QHttpServerRequest &request) {
                ++m_requests;
                m_labels.append(label);
                if (QUrlQuery(request.url()).queryItemValue(QStringLiteral("SK_SESSION")) != QLatin1String(SESSION))
                    return QHttpServerResponse(QHttpServerResponse::StatusCode::Forbidden);
                if (m_failures > 0) {
                    --m_failures;
                    return QHttpServerResponse(m_failureStatus);
                }
                return QHttpServerResponse("application/octet-stream", m_body);
            });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return m_port != 0; }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/sk2/").arg(m_port)); }
    // The file URL the client builds for a link.
    QUrl fileUrl(const QString &label = QStringLiteral("Manual.pdf"), int id = 4711) const
    {
        QUrl url = baseUrl().resolved(QUrl(QStringLiteral("modules/file/action.php/") + label));
        url.setQuery(QStringLiteral("SK_SESSION=%1&id=%2").arg(QLatin1String(SESSION)).arg(id));
        return url;
    }
    QNetworkRequest request(const QString &label = QStringLiteral("Manual.pdf")) const
    {
        return QNetworkRequest(fileUrl(label));
    }

    void failNext(int count, QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::NotFound)
    {
        m_failures = count;
        m_failureStatus = status;
    }
    void setBody(const QByteArray &body) { m_body = body; }
    QByteArray body() const { return m_body; }
    int requests() const { return m_requests; }
    QStringList labels() const { return m_labels; }
    void reset()
    {
        m_failures = 0;
        m_requests = 0;
        m_labels.clear();
    }

    // A URL on a port nobody listens on: every attempt fails with "connection refused".
    static QNetworkRequest unreachableRequest()
    {
        return QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/sk2/modules/file/action.php/Manual.pdf"
                                                   "?SK_SESSION=%2&id=1")
                                        .arg(LoopbackServer::closedPort())
                                        .arg(QLatin1String(SESSION))));
    }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QByteArray m_body = QByteArrayLiteral("%PDF-1.4\n% a small document\n%%EOF\n");
    int m_failures = 0;
    QHttpServerResponse::StatusCode m_failureStatus = QHttpServerResponse::StatusCode::NotFound;
    int m_requests = 0;
    QStringList m_labels;
};

// Collects the opener's log lines (category skarnel.fileloader) while it lives; every message also
// goes on to the handler before it, QtTest's own.
class FileLoaderLog
{
public:
    FileLoaderLog()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&FileLoaderLog::handle);
    }
    ~FileLoaderLog()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    FileLoaderLog(const FileLoaderLog &) = delete;
    FileLoaderLog &operator=(const FileLoaderLog &) = delete;

    QStringList lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    static FileLoaderLog *&current()
    {
        static FileLoaderLog *log = nullptr;
        return log;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        FileLoaderLog *log = current();
        if (!log)
            return;
        if (type == QtDebugMsg && context.category && qstrcmp(context.category, "skarnel.fileloader") == 0)
            log->m_lines.append(message);
        if (log->m_previous)
            log->m_previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

// The opener's events in the order they came: "complete" and "error: <message>".
class FileLoaderEvents
{
public:
    explicit FileLoaderEvents(FileLoaderController *loader)
        : m_complete(loader, &FileLoaderController::complete)
    {
        m_connections << QObject::connect(loader, &FileLoaderController::complete, [this] { m_events << "complete"; });
        m_connections << QObject::connect(loader, &FileLoaderController::error,
            [this](const QString &message) { m_events << QStringLiteral("error: ") + message; });
    }
    ~FileLoaderEvents()
    {
        for (const auto &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
    }
    FileLoaderEvents(const FileLoaderEvents &) = delete;
    FileLoaderEvents &operator=(const FileLoaderEvents &) = delete;

    QStringList list() const { return m_events; }
    // Waits for the n-th completion (counted from construction).
    bool waitForComplete(int n = 1, int timeout = 10000)
    {
        while (m_complete.count() < n) {
            if (!m_complete.wait(timeout))
                return false;
        }
        return true;
    }
    int completions() const { return m_complete.count(); }

private:
    QSignalSpy m_complete;
    QStringList m_events;
    QList<QMetaObject::Connection> m_connections;
};
