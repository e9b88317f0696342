#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

// One running program per user and settings folder: a later start hands its launch link to the
// running one over a local socket and exits. Nothing here blocks: every answer comes through a
// callback from the event loop.
//
// The socket and its lock file live in a folder only the user can write to: $XDG_RUNTIME_DIR when
// it is the user's own and closed to others, else a folder of the user's with mode 0700 in the
// temporary folder; a folder that another user owns or can enter is not used. The program that
// holds the lock (flock, released by the kernel however the program ends) is the one that runs:
// only it listens, and it takes over a socket left by a run that was killed. Both ends check the
// other's user id (SO_PEERCRED): a link goes only to a program of the same user, and only such a
// program's links are taken.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Forwarded, // the running program has the link: this start ends
        First, // this is the program for the profile: it listens for later starts now
        Busy, // another start holds the profile but does not take the link: this start ends
        Unavailable, // no private place for the socket, or it cannot be made: this one runs alone
    };

    // name: as nameFor() gives it. folder: where the socket and its lock go; empty for
    // privateFolder().
    explicit SingleInstance(const QString &name, QObject *parent = nullptr, const QString &folder = QString());
    ~SingleInstance() override;

    // The socket name for programs that share one settings folder.
    static QString nameFor(const QString &settingsFolder);
    // The user's private folder for the socket, or empty (and *why set) when there is none.
    static QString privateFolder(QString *why = nullptr);
    // Whether `path` is a folder (not a link to one) that the user owns and nobody else may enter
    // or write to; *why says what is wrong.
    static bool isPrivateFolder(const QString &path, QString *why = nullptr);

    // The socket's path; empty without a private folder.
    QString socketPath() const { return m_path; }

    // Hands link to the program running for this profile, or makes this one that program. A start
    // that finds the profile's lock taken by one that does not listen yet tries again for up to
    // waitMs. done is called once, later, from the event loop.
    void start(const QString &link, std::function<void(Outcome)> done, int waitMs = 10000);

    // Hands link (which may be empty) to the running instance. done(true) once it is on its way
    // to a program of this user, done(false) when none runs, none answers within timeoutMs, or
    // the one that answers is another user's; always called later, from the event loop, once.
    void forwardToRunning(const QString &link, std::function<void(bool forwarded)> done, int timeoutMs = 2000);
    // Takes the profile's lock and listens for later starts; false when another program holds the
    // lock (see lockHeldElsewhere()) or the socket cannot be set up.
    bool listen();
    bool lockHeldElsewhere() const { return m_lockHeldElsewhere; }

signals:
    void linkReceived(const QString &link);

private:
    bool takeLock();
    void accept(QLocalSocket *client);
    void attempt(const QString &link, std::function<void(Outcome)> done, qint64 deadline);

    QString m_name;
    QString m_path;
    QString m_folderProblem;
    QLocalServer *m_server = nullptr;
    int m_lockFd = -1;
    bool m_lockHeldElsewhere = false;
};
