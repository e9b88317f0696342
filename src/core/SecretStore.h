#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Protected storage for the password. Every operation is asynchronous: it returns at once and its
// callback runs later from the event loop, never inside the call, so nothing waits on the UI
// thread. Operations on one key run one after the other in the order they were asked for, so a
// read never overtakes the write before it. Implementations never fall back to plain storage.
class SecretStore : public QObject
{
    Q_OBJECT
public:
    // The keychain's own outcomes, one for each of QtKeychain's errors.
    enum class Status {
        Ok,
        NotFound,
        CouldNotDelete,
        AccessDeniedByUser,
        AccessDenied,
        NoBackend,
        NotImplemented,
        OtherError,
    };
    Q_ENUM(Status)

    // secret is the stored text for a successful read, empty otherwise.
    using Done = std::function<void(Status status, const QString &secret)>;

    explicit SecretStore(QObject *parent = nullptr);
    ~SecretStore() override;

    // An absent secret gives NotFound and an empty string.
    void read(const QString &key, Done done);
    void write(const QString &key, const QString &secret, Done done = {});
    // Removing an absent secret is Ok.
    void remove(const QString &key, Done done = {});

    // Operations on key that have not finished yet.
    int pending(const QString &key) const;

    // One line for the user, per status.
    static QString describe(Status status);
    // Words for a log line (never the secret).
    static const char *name(Status status);

protected:
    enum class Op { Read, Write, Remove };
    // Starts one operation; the implementation calls finished() for it exactly once, later.
    virtual void start(Op op, const QString &key, const QString &secret) = 0;
    void finished(const QString &key, Status status, const QString &secret = QString());

private:
    struct Job
    {
        Op op;
        QString secret;
        Done done;
    };
    void enqueue(const QString &key, Job job);

    QHash<QString, QList<Job>> m_queues; // the first job of a queue is the one running
};
