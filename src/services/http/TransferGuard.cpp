#include "TransferGuard.h"

#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/PrintableText.h"

void TransferGuard::prepare(QNetworkRequest &request, Redirects)
{
    // Every redirect comes to onRedirected first, whatever the rule: nothing is re-sent before
    // the guard has seen where it goes.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // The guard's own timers replace Qt's transfer timeout, so a timeout is told apart from an abort.
    request.setTransferTimeout(0);
}

TransferGuard::TransferGuard(QNetworkReply *reply, const Limits &limits, Sink sink)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
    , m_sink(std::move(sink))
{
    // Without a bound, Qt's network thread reads as fast as the sender sends and queues it all.
    // Qt 6.4 hands the bound to that thread only once the request has started there, which for a
    // POST is after the next turn of the event loop: set it again then, and with the headers.
    reply->setReadBufferSize(READ_BUFFER_BYTES);
    QTimer::singleShot(0, this, [this] {
        if (m_reply && !m_done)
            m_reply->setReadBufferSize(READ_BUFFER_BYTES);
    });

    m_inactivity.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, [this] { stopWith(Stop::Inactive); });
    connect(&m_deadline, &QTimer::timeout, this, [this] { stopWith(Stop::Deadline); });
    if (m_limits.deadlineMs > 0)
        m_deadline.start(m_limits.deadlineMs);
    onActivity(); // a server that accepts the connection and never answers is inactive too

    connect(reply, &QNetworkReply::readyRead, this, &TransferGuard::onReadyRead);
    connect(reply, &QNetworkReply::metaDataChanged, this, &TransferGuard::onMetaData);
    connect(reply, &QNetworkReply::redirected, this, &TransferGuard::onRedirected);
    connect(reply, &QNetworkReply::uploadProgress, this, &TransferGuard::onActivity);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        onActivity();
        if (m_limits.maxBytes >= 0 && received > m_limits.maxBytes)
            stopWith(Stop::TooLarge);
    });
    connect(reply, &QNetworkReply::finished, this, &TransferGuard::onFinished);
}

QString TransferGuard::hostOf(const QUrl &url)
{
    // A redirect's target is the server's to choose: an IPv6 zone may carry any character.
    QString host = PrintableText::line(url.host());
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return url.port() >= 0 ? host + QLatin1Char(':') + QString::number(url.port()) : host;
}

bool TransferGuard::sameOrigin(const QUrl &a, const QUrl &b)
{
    auto defaultPort = [](const QUrl &u) {
        const QString scheme = u.scheme().toLower();
        return scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && !a.host().isEmpty()
        && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

QString TransferGuard::seconds(int ms)
{
    const QLocale c = QLocale::c();
    return (ms % 1000 == 0 ? c.toString(ms / 1000) : c.toString(ms / 1000.0, 'f', 1)) + QStringLiteral(" s");
}

QString TransferGuard::size(qint64 bytes)
{
    const QLocale c = QLocale::c();
    // A limit set in binary units reads as such, exactly: 32 MiB rather than 33.6 MB.
    constexpr qint64 mib = 1024 * 1024;
    if (bytes >= mib && bytes % mib == 0 && bytes % (1000 * 1000) != 0)
        return c.toString(bytes / mib) + QStringLiteral(" MiB");
    if (bytes < 1000 * 1000)
        return c.toString(bytes) + QStringLiteral(" bytes");
    const QString mb = bytes % (1000 * 1000) == 0 ? c.toString(bytes / (1000 * 1000)) : c.toString(bytes / 1e6, 'f', 1);
    return mb + QStringLiteral(" MB");
}

void TransferGuard::stopWith(Stop why)
{
    if (m_stop != Stop::None)
        return;
    m_stop = why;
    m_inactivity.stop();
    m_deadline.stop();
    if (!m_done && m_reply)
        m_reply->abort(); // finishes the reply, and so this guard, before it returns
}

void TransferGuard::onActivity()
{
    if (m_limits.inactivityMs > 0 && !m_done && m_stop == Stop::None)
        m_inactivity.start(m_limits.inactivityMs);
}

void TransferGuard::onReadyRead()
{
    drain();
    onActivity();
}

void TransferGuard::drain()
{
    while (m_reply && m_stop == Stop::None && m_reply->bytesAvailable() > 0) {
        // Asked for no more than is there, so that a piece holds no unused capacity.
        const QByteArray piece = m_reply->read(qMin(m_reply->bytesAvailable(), READ_BUFFER_BYTES));
        if (piece.isEmpty())
            break;
        m_received += piece.size();
        if (m_limits.maxBytes >= 0 && m_received > m_limits.maxBytes) {
            stopWith(Stop::TooLarge);
            return;
        }
        if (!m_sink(piece)) {
            stopWith(Stop::Sink);
            return;
        }
    }
}

void TransferGuard::onMetaData()
{
    onActivity();
    m_reply->setReadBufferSize(READ_BUFFER_BYTES);
    // A reply that announces its excess is refused before it is read.
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (m_limits.maxBytes >= 0 && announced > m_limits.maxBytes)
        stopWith(Stop::TooLarge);
}

void TransferGuard::onRedirected(const QUrl &target)
{
    const QUrl resolved = m_reply->request().url().resolved(target);
    if (m_limits.redirects == Redirects::SameOrigin && sameOrigin(resolved, m_reply->request().url())) {
        onActivity();
        emit m_reply->redirectAllowed();
        return;
    }
    m_redirectTarget = resolved;
    stopWith(Stop::Redirect);
}

void TransferGuard::onFinished()
{
    if (m_done)
        return;
    m_done = true;
    drain(); // what arrived with the end
    m_inactivity.stop();
    m_deadline.stop();
    emit finished();
}
