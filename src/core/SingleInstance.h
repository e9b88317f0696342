#pragma once

#include <QObject>

class QLocalServer;

// One running program per user: a later start hands its launch link to the running one over a
// local socket and exits.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another instance runs and has taken the link (which may be empty).
    bool forwardToRunning(const QString &link, int timeoutMs = 1000);
    // Starts listening for later starts; false when the socket cannot be set up.
    bool listen();

signals:
    void linkReceived(const QString &link);

private:
    void readClient();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
