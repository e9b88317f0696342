#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Protected storage for the password. Every operation is asynchronous: it returns at once and its
// callback runs later from the event loop, never inside the call, so nothing waits on the UI
// thread. Operations on one key run one after the other in the order they were asked for, so a
// read never overtakes the write before it. An operation the keychain does not answer in time
// (a hung daemon, a prompt nobody sees) ends as NotAnswering, and the next one on its key starts;
// its answer, should it come later, is dropped. Implementations never fall back to plain storage.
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
        // No answer within answerTimeout().
        NotAnswering,
    };
    Q_ENUM(Status)

    // secret is the stored text for a successful read, empty otherwise.
    using Done = std::function<void(Status status, const QString &secret)>;

    // How long an operation may take before it ends as NotAnswering. A keychain that answers at
    // all does so well within this, an unlock prompt included.
    static constexpr int DEFAULT_ANSWER_TIMEOUT_MS = 20 * 1000;

    explicit SecretStore(QObject *parent = nullptr);
    ~SecretStore() override;

    int answerTimeout() const { return m_answerTimeoutMs; }
    void setAnswerTimeout(int ms) { m_answerTimeoutMs = ms; }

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
    // Starts one operation; the implementation calls finished() with its ticket once, later.
    virtual void start(quint64 ticket, Op op, const QString &key, const QString &secret) = 0;
    // The answer to the operation of ticket; one that has ended already (it took too long) is
    // dropped.
    void finished(quint64 ticket, Status status, const QString &secret = QString());

private:
    struct Job
    {
        quint64 ticket = 0;
        Op op;
        QString secret;
        Done done;
    };
    void enqueue(const QString &key, Job job);
    void startFirst(const QString &key);
    void end(const QString &key, Status status, const QString &secret);

    QHash<QString, QList<Job>> m_queues; // the first job of a queue is the one running
    QHash<quint64, QString> m_running; // the key of each running operation, by ticket
    quint64 m_nextTicket = 1;
    int m_answerTimeoutMs = DEFAULT_ANSWER_TIMEOUT_MS;
};
