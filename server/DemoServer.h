#pragma once

#include "DemoServerOptions.h"
#include "DemoService.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class DemoHttpServer;
class PasswordCheckPool;
class QHttpServerRequest;
class QTcpSocket;
class SoapReplyWriter;
class WsdlSchema;

// The demo documentation server: the WSDL, the SOAP endpoint with the nineteen operations, the file
// action for attached documents and the launch page, below one base URL.
//
// Sessions: logon opens one and sets the cookie SK_SESSION; addFavorite and deleteFavorite need it,
// the file action needs it in its query. Fault injection counts the calls of the SOAP endpoint.
class DemoServer : public QObject
{
    Q_OBJECT
public:
    enum class Failure { HttpError, SoapFault, Garbage, Drop };
    Q_ENUM(Failure)

    explicit DemoServer(const DemoServerOptions &options, QObject *parent = nullptr);
    ~DemoServer() override;

    // Loads the content and the contract and starts listening; false with *error on any problem.
    bool start(QString *error);
    void stop();
    bool isRunning() const;

    QUrl baseUrl() const;
    quint16 port() const { return m_port; }
    const DemoServerOptions &options() const { return m_options; }

    void setDelayMs(int ms) { m_options.delayMs = ms; }
    void setFailEvery(int k) { m_options.failEvery = k; }
    void setFaultEvery(int k) { m_options.faultEvery = k; }
    void setGarbageEvery(int k) { m_options.garbageEvery = k; }
    void setDropEvery(int k) { m_options.dropEvery = k; }
    void setSessionIdleMs(qint64 ms);
    // Network off: connections are refused and requests under way are cut off without a reply,
    // as when the server cannot be reached; sessions and counters stay. False when the port
    // cannot be taken again.
    bool setNetworkOff(bool off);
    bool networkOff() const { return m_networkOff; }
    // The next n calls of the operation fail in the given way, before any periodic rule applies.
    // QNetworkAccessManager resends a request once when the connection closes before any reply:
    // its callers see a Drop only when two come in a row (n >= 2), and --drop-every K with K >= 2
    // as a success after a retry.
    void setFailNext(const QString &operation, int n, Failure failure = Failure::HttpError);

    // Calls of the SOAP endpoint so far; operation "" counts all of them, malformed ones included.
    int requestCount(const QString &operation = QString()) const;
    // The arguments of the last call of the operation as the server decoded them (a list argument
    // joined with ",").
    QStringList lastRequestArguments(const QString &operation) const;
    QList<RecordedMail> sentMails() const;
    void resetCounters();

    // For tests: a live session for a user of the content without a logon call ("" if there is no
    // such user), and the number of live sessions.
    QString openSession(const QString &domain, const QString &username);
    int liveSessionCount() const;

    // Signals a SOAP call after it was answered (or withheld), for tests that wait for the server.
    Q_SIGNAL void callHandled(const QString &operation);

private:
    struct Reply
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    // Called once with the call's answer, at once or later; drop: close without one.
    using Respond = std::function<void(const QString &operation, const Reply &reply, bool drop)>;

    void handle(const QHttpServerRequest &request, QTcpSocket *socket);
    void handleSoap(const QHttpServerRequest &request, const Respond &respond);
    Reply resultReply(const DemoService::Call &call, const QVariant &result);
    Reply handleFile(const QHttpServerRequest &request, const QString &label) const;
    Reply launchPage(const QHttpServerRequest &request) const;
    Reply soapFault(const QString &operation, const SoapFault &fault);
    Reply wsdlReply() const;
    static void send(QTcpSocket *socket, const Reply &reply);

    DemoServerOptions m_options;
    std::unique_ptr<DemoHttpServer> m_http;
    std::unique_ptr<WsdlSchema> m_schema;
    std::unique_ptr<SoapReplyWriter> m_writer;
    std::unique_ptr<DemoService> m_service;
    QByteArray m_wsdl;
    quint16 m_port = 0;
    int m_callNumber = 0;
    bool m_networkOff = false;
    QHash<QString, int> m_counts;
    QHash<QString, QStringList> m_lastArguments;
    QHash<QString, QList<Failure>> m_failNext;
    int m_generation = 0; // counts the starts: an answer for an earlier one is dropped
    // Last, so first to go: it waits for its checks while the rest of the server is still there.
    std::unique_ptr<PasswordCheckPool> m_passwords;
};
