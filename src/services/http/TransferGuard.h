#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkReply;
class QNetworkRequest;

// Watches one HTTP download while it arrives, whatever the sender does: the reply is read in
// pieces of at most READ_BUFFER_BYTES into the caller's sink, so that a sender faster than the
// reader cannot fill memory; the reply is stopped when it announces or brings more than its cap,
// sends nothing for too long, outlasts its deadline, or is redirected where the rule forbids.
//
// Use: prepare() the request, start it, and hand the reply to a guard at once, before the event
// loop runs. finished() follows exactly once, after the last bytes went to the sink.
class TransferGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 READ_BUFFER_BYTES = 1024 * 1024;

    enum class Redirects {
        Refuse, // every redirect stops the transfer (a POST's body never goes elsewhere)
        SameOrigin // followed when scheme, host and port stay the same; otherwise stopped
    };
    struct Limits
    {
        qint64 maxBytes = -1; // < 0: no cap
        int inactivityMs = 0; // <= 0: none; any progress up or down counts as activity
        int deadlineMs = 0; // <= 0: none
        Redirects redirects = Redirects::Refuse;
    };
    enum class Stop {
        None, // the transfer ended by itself (successfully or with the reply's own error)
        TooLarge, // announced or brought more than maxBytes
        Inactive, // nothing for inactivityMs
        Deadline, // still running after deadlineMs
        Redirect, // redirected to redirectTarget(), against the rule
        Sink // the sink refused a piece
    };
    Q_ENUM(Stop)

    // Returns false to stop the transfer (say, a write that failed).
    using Sink = std::function<bool(const QByteArray &piece)>;

    // Sets the request's redirect policy to match the rule; call before the request is sent.
    static void prepare(QNetworkRequest &request, Redirects redirects);

    // Parented to the reply; the reply stays the caller's to delete.
    TransferGuard(QNetworkReply *reply, const Limits &limits, Sink sink);

    Stop stop() const { return m_stop; }
    // Where a refused redirect pointed (resolved against the request's URL).
    QUrl redirectTarget() const { return m_redirectTarget; }
    qint64 bytesReceived() const { return m_received; }
    const Limits &limits() const { return m_limits; }

    // "host" or "host:port", without user information: how a fault names a server.
    static QString hostOf(const QUrl &url);
    static bool sameOrigin(const QUrl &a, const QUrl &b);
    // "60 s", "1.5 s".
    static QString seconds(int ms);
    // "200 MB", "1.5 MB" (10^6 bytes), "500 bytes"; a whole number of MiB (2^20 bytes) that is
    // no whole number of MB as such: "32 MiB".
    static QString size(qint64 bytes);

signals:
    void finished();

private:
    void stopWith(Stop why);
    void onActivity();
    void onReadyRead();
    void drain();
    void onMetaData();
    void onRedirected(const QUrl &target);
    void onFinished();

    QPointer<QNetworkReply> m_reply;
    Limits m_limits;
    Sink m_sink;
    QTimer m_inactivity;
    QTimer m_deadline;
    Stop m_stop = Stop::None;
    QUrl m_redirectTarget;
    qint64 m_received = 0;
    bool m_done = false;
};
