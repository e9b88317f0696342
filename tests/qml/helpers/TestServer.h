#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>

#include <memory>

class DemoServer;

// The demo server inside a Qt Quick Test: listens on 127.0.0.1, a free port, with the shipped demo
// content (or contentFile), started when the component is complete unless autoStart is false.
// Fault-injection properties apply at once, also while running.
class TestServer : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QUrl baseUrl READ baseUrl NOTIFY runningChanged)
    Q_PROPERTY(int port READ port NOTIFY runningChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool autoStart MEMBER m_autoStart)
    Q_PROPERTY(QString contentFile MEMBER m_contentFile)
    Q_PROPERTY(QString lastError READ lastError NOTIFY runningChanged)
    Q_PROPERTY(int delayMs READ delayMs WRITE setDelayMs NOTIFY injectionChanged)
    Q_PROPERTY(int failEvery READ failEvery WRITE setFailEvery NOTIFY injectionChanged)
    Q_PROPERTY(int faultEvery READ faultEvery WRITE setFaultEvery NOTIFY injectionChanged)
    Q_PROPERTY(int garbageEvery READ garbageEvery WRITE setGarbageEvery NOTIFY injectionChanged)
    Q_PROPERTY(int dropEvery READ dropEvery WRITE setDropEvery NOTIFY injectionChanged)
    Q_PROPERTY(int sessionTimeoutMs READ sessionTimeoutMs WRITE setSessionTimeoutMs NOTIFY injectionChanged)
    // Off: the server cannot be reached (connections refused, requests under way cut off).
    Q_PROPERTY(bool networkOff READ networkOff WRITE setNetworkOff NOTIFY injectionChanged)

public:
    explicit TestServer(QObject *parent = nullptr);
    ~TestServer() override;

    void classBegin() override { }
    void componentComplete() override;

    QUrl baseUrl() const;
    int port() const;
    bool running() const;
    QString lastError() const { return m_lastError; }

    int delayMs() const { return m_delayMs; }
    int failEvery() const { return m_failEvery; }
    int faultEvery() const { return m_faultEvery; }
    int garbageEvery() const { return m_garbageEvery; }
    int dropEvery() const { return m_dropEvery; }
    int sessionTimeoutMs() const { return m_sessionTimeoutMs; }
    void setDelayMs(int ms);
    void setFailEvery(int k);
    void setFaultEvery(int k);
    void setGarbageEvery(int k);
    void setDropEvery(int k);
    void setSessionTimeoutMs(int ms);
    bool networkOff() const { return m_networkOff; }
    void setNetworkOff(bool off);

    Q_INVOKABLE bool start();
    Q_INVOKABLE void stop();
    // Calls of the SOAP endpoint; an empty operation counts all calls.
    Q_INVOKABLE int requestCount(const QString &operation = QString()) const;
    // The next n calls of the operation fail: kind "http" (HTTP 500, the default), "fault", "garbage" or "drop".
    // Qt's network layer resends a request once after a dropped connection: the client sees a
    // "drop" only with n >= 2.
    Q_INVOKABLE void failNext(const QString &operation, int n, const QString &kind = QStringLiteral("http"));
    // The decoded arguments of the last call of the operation, e.g. ["lead", "both", "0"] for searchNodes.
    Q_INVOKABLE QStringList lastRequestArguments(const QString &operation) const;
    Q_INVOKABLE void resetCounters();
    Q_INVOKABLE int sentMailCount() const;
    // A live session for a user of the content, without a logon call; "" for an unknown user.
    Q_INVOKABLE QString openSession(const QString &domain, const QString &username);
    Q_INVOKABLE int liveSessionCount() const;
    // A file URL for an attached document of the demo content, as the client builds it.
    Q_INVOKABLE QString fileUrl(const QString &label, int id, const QString &session) const;

signals:
    void runningChanged();
    void injectionChanged();
    void callHandled(const QString &operation);

private:
    void applyInjection();

    std::unique_ptr<DemoServer> m_server;
    bool m_autoStart = true;
    QString m_contentFile;
    QString m_lastError;
    int m_delayMs = 0;
    int m_failEvery = 0;
    int m_faultEvery = 0;
    int m_garbageEvery = 0;
    int m_dropEvery = 0;
    int m_sessionTimeoutMs = 30 * 60 * 1000;
    bool m_networkOff = false;
};
