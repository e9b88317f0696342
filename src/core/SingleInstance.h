#pragma once

#include <QObject>

#include <functional>

class QLocalServer;

// One running program per user and settings folder: a later start hands its launch link to the
// running one over a local socket and exits. Nothing here blocks: the forwarding answers through a
// callback from the event loop.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name for programs that share one settings folder.
    static QString nameFor(const QString &settingsFolder);

    // Hands link (which may be empty) to the running instance. done(true) once the running one
    // has it, done(false) when none runs or none answers within timeoutMs; always called later,
    // from the event loop, exactly once.
    void forwardToRunning(const QString &link, std::function<void(bool forwarded)> done, int timeoutMs = 2000);
    // Starts listening for later starts; false when the socket cannot be set up.
    bool listen();

signals:
    void linkReceived(const QString &link);

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};
