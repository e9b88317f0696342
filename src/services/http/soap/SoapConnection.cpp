/*
 * Sends SOAP calls over HTTP and hands each outcome to the call's AsyncToken. invoke() enters a
 * call in m_calls; until the WSDL is loaded it waits in m_waiting as well, and onWsdlFinished()
 * then sends the waiting calls or fails them with one fault. send() posts the envelope under a
 * TransferGuard, whose finished signal leads to onReplyFinished(), where transport, status and
 * content type are judged before the decoder gets the body. Membership in m_calls is what makes a
 * call live: whoever takes it out settles it, and later steps that find it gone do nothing.
 */
#include "SoapConnection.h"

#include <algorithm>

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "core/PrintableText.h"
#include "services/http/AsyncToken.h"
#include "services/http/soap/SoapEnvelopeWriter.h"

// Debug messages of this category stay silent until a logging rule turns them on.
Q_LOGGING_CATEGORY(lcSoap, "skarnel.soap", QtInfoMsg)

namespace {

using Kind = ServiceFault::Kind;
using Stop = TransferGuard::Stop;

// "HTTP 500 Internal Server Error", or "HTTP 500" when the server gives no reason.
QString httpStatusText(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason
        = PrintableText::line(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed());
    return QStringLiteral("HTTP %1").arg(status) + (reason.isEmpty() ? QString() : QLatin1Char(' ') + reason);
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// What went wrong below HTTP, in words for the user; kind None when the transfer itself held.
struct Cause
{
    Kind kind = Kind::None;
    QString code;
    QString text;
};

// HTTP statuses that Qt reports as errors; the caller judges them by the status itself.
bool isHttpStatusError(QNetworkReply::NetworkError e)
{
    // The ranges rely on the order of Qt's enum. Qt reports status 400 as
    // ProtocolInvalidOperationError, which lies outside both and is therefore named by itself.
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError)
        || e == QNetworkReply::ProtocolInvalidOperationError
        || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

Cause transportCause(QNetworkReply *reply, const TransferGuard &guard)
{
    const QString host = TransferGuard::hostOf(reply->request().url());
    const TransferGuard::Limits &limits = guard.limits();
    // The guard's reason goes before the reply's own error: it knows which limit was hit, where
    // the reply could only tell of a broken transfer.
    switch (guard.stop()) {
    case Stop::TooLarge:
        return { Kind::Refused, QStringLiteral("Refused"),
            QStringLiteral("the reply from %1 is larger than %2; refused")
                .arg(host, TransferGuard::size(limits.maxBytes)) };
    case Stop::Inactive:
        return { Kind::TimedOut, QStringLiteral("Timeout"),
            QStringLiteral("timed out after %1: nothing came from %2")
                .arg(TransferGuard::seconds(limits.inactivityMs), host) };
    case Stop::Deadline:
        return { Kind::TimedOut, QStringLiteral("Timeout"),
            QStringLiteral("timed out after %1: %2 did not finish its reply")
                .arg(TransferGuard::seconds(limits.deadlineMs), host) };
    case Stop::Redirect:
        return {
            Kind::Redirect, QStringLiteral("Redirect"),
            QStringLiteral("%1 redirected to %2; not followed").arg(host, TransferGuard::hostOf(guard.redirectTarget()))
        };
    case Stop::Sink:
    case Stop::None:
        break;
    }
    const QNetworkReply::NetworkError error = reply->error();
    // Qt gives the error of an HTTP 4xx status it has no name for to a compressed body it would
    // not inflate as well (damaged, or past its guard against compression bombs); what it did
    // deliver of the body is cut short.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // This has to stand before the next test, which takes UnknownContentError for a plain HTTP
    // status and would report no cause. The status tells the two apart: a compressed reply with
    // 200 ends here, one with 418 is a real HTTP error and goes on.
    if (error == QNetworkReply::UnknownContentError && status < 400 && reply->hasRawHeader("Content-Encoding")) {
        return { Kind::Refused, QStringLiteral("Refused"),
            QStringLiteral("the compressed reply from %1 (%2) was not inflated: it is damaged, or it would grow to "
                           "many times its size (taken for a compression bomb)")
                .arg(host, PrintableText::line(QString::fromLatin1(reply->rawHeader("Content-Encoding").left(40)))) };
    }
    // An empty cause sends the caller on to the status and the body, so that a SOAP fault that
    // came with HTTP 500 still gets decoded.
    if (error == QNetworkReply::NoError || isHttpStatusError(error))
        return {};
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return { Kind::Unreachable, QStringLiteral("Unreachable"),
            QStringLiteral("cannot reach %1: %2").arg(host, reply->errorString()) };
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return { Kind::TimedOut, QStringLiteral("Timeout"),
            QStringLiteral("timed out connecting to %1: %2").arg(host, reply->errorString()) };
    case QNetworkReply::SslHandshakeFailedError:
        return { Kind::Tls, QStringLiteral("TLS"),
            QStringLiteral("the certificate of %1 was refused: %2").arg(host, reply->errorString()) };
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return { Kind::Redirect, QStringLiteral("Redirect"),
            QStringLiteral("%1 redirected; not followed: %2").arg(host, reply->errorString()) };
    // Whatever has no case above ends here, a connection closed in the middle of the reply among
    // them.
    default:
        return { Kind::Network, QStringLiteral("Network"),
            QStringLiteral("the connection to %1 failed: %2").arg(host, reply->errorString()) };
    }
}

// prefix + cause for logs and tools; the cause alone, capitalised, for the user.
ServiceFault faultOf(const Cause &cause, const QString &prefix, int status = 0)
{
    return ServiceFault(cause.kind, cause.code, prefix + cause.text, status).withDetail(capitalised(cause.text));
}

// text/xml, application/xml, application/soap+xml and every other "+xml" type.
bool isXmlType(const QByteArray &contentType)
{
    // Parameters are cut off first: "text/xml; charset=utf-8" is compared as "text/xml". An empty
    // type gives false, so a caller that accepts a missing one has to test for that itself.
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "text/xml" || type == "application/xml" || type.endsWith("+xml");
}

} // namespace

namespace {
// One value for the whole process, without a lock: setDefaultLimits() and defaultLimits() belong
// on the same thread.
SoapConnection::Limits processDefaults;
}

void SoapConnection::setDefaultLimits(const Limits &limits)
{
    processDefaults = limits;
}

SoapConnection::Limits SoapConnection::defaultLimits()
{
    return processDefaults;
}

SoapConnection::SoapConnection(QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
{ }

SoapConnection::~SoapConnection()
{
    // Calls and the WSDL load are both cut off from this object before they are aborted, as
    // abort() can emit finished() at once and would run a slot in an object half destroyed.
    abandonAll();
    if (m_wsdlGuard)
        m_wsdlGuard->disconnect(this);
    if (m_wsdlReply) {
        m_wsdlReply->disconnect(this);
        m_wsdlReply->abort();
    }
}

QString SoapConnection::safeUrl(const QUrl &url)
{
    // Scheme, host, port and path remain. Log lines and fault messages use this form, so that a
    // password in the user info or a key in the query does not get into them.
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

int SoapConnection::abandonAll()
{
    // The list is emptied before the first call is stopped, so anything that runs meanwhile finds
    // no live call. No token hears of this and no signal is emitted; the returned number lets the
    // caller settle the foreground calls it was told of by invoked().
    const QList<CallPtr> calls = std::exchange(m_calls, {});
    m_waiting.clear();
    int foreground = 0;
    for (const CallPtr &call : calls) {
        if (call->mode == Mode::Foreground)
            ++foreground;
        stop(call);
    }
    return foreground;
}

std::optional<SoapConnection::Mode> SoapConnection::abandon(AsyncToken *token)
{
    if (!token)
        return std::nullopt;
    const auto it
        = std::find_if(m_calls.cbegin(), m_calls.cend(), [token](const CallPtr &c) { return c->token == token; });
    if (it == m_calls.cend())
        return std::nullopt;
    // A copy of the shared pointer, not a reference: the next line removes the list element that
    // the iterator points to.
    const CallPtr call = *it;
    m_calls.removeOne(call);
    m_waiting.removeOne(call);
    stop(call);
    // The token gets neither a result nor a fault. The returned mode tells the caller whether a
    // foreground call ended without its signal.
    token->deleteLater();
    return call->mode;
}

void SoapConnection::cancelForeground(const ServiceFault &fault)
{
    QPointer<SoapConnection> self(this);
    // A copy is walked because finish() takes calls out of m_calls. A listener may also abandon
    // further calls while one fault is delivered, hence the test for membership on each round.
    const QList<CallPtr> calls = m_calls;
    for (const CallPtr &call : calls) {
        // Whoever hears of a fault may drop this connection.
        if (!self)
            return;
        if (call->mode != Mode::Foreground || !m_calls.contains(call))
            continue;
        // Stopped before the fault is delivered, so that the aborted reply cannot come back
        // through onReplyFinished() with a second outcome.
        stop(call);
        call->body.clear();
        finish(call, {}, fault);
    }
}

void SoapConnection::stop(const CallPtr &call)
{
    // Disconnecting comes first: abort() can emit finished() before it returns, and the guard's
    // signal would then report a call that is being dropped. A call still waiting for the WSDL has
    // neither guard nor reply, and nothing happens to it here.
    if (call->guard)
        call->guard->disconnect(this);
    if (call->reply) {
        call->reply->disconnect(this);
        call->reply->abort();
        call->reply->deleteLater();
    }
}

TransferGuard *SoapConnection::watch(
    QNetworkReply *reply, qint64 maxBytes, TransferGuard::Redirects redirects, TransferGuard::Sink sink)
{
    // Both time limits are the same for the WSDL and for calls; the size cap and the redirect rule
    // are the caller's.
    TransferGuard::Limits limits;
    limits.maxBytes = maxBytes;
    limits.inactivityMs = m_limits.inactivityTimeoutMs;
    limits.deadlineMs = m_limits.deadlineMs;
    limits.redirects = redirects;
    return new TransferGuard(reply, limits, std::move(sink));
}

void SoapConnection::loadWsdl()
{
    // Failed is left out on purpose of the rule: the next invoke() after a failed load tries
    // again, while calls made during a load just join m_waiting.
    if (m_state == WsdlState::Loading || m_state == WsdlState::Loaded)
        return;
    m_state = WsdlState::Loading;
    m_wsdlBody.clear();
    qCDebug(lcSoap) << "loading WSDL" << safeUrl(m_wsdlUrl);
    QNetworkRequest request(m_wsdlUrl);
    TransferGuard::prepare(request, TransferGuard::Redirects::SameOrigin);
    QNetworkReply *reply = m_nam->get(request);
    m_wsdlReply = reply;
    m_wsdlGuard
        = watch(reply, m_limits.maxWsdlBytes, TransferGuard::Redirects::SameOrigin, [this](const QByteArray &piece) {
              m_wsdlBody.append(piece);
              return true;
          });
    connect(m_wsdlGuard, &TransferGuard::finished, this, &SoapConnection::onWsdlFinished);
}

void SoapConnection::onWsdlFinished()
{
    QNetworkReply *reply = m_wsdlReply;
    if (!reply)
        return;
    // Deleted later, not now: the reply is still read below, and this slot may be running inside
    // one of its signals.
    reply->deleteLater();
    // Marks the load as over; a further finished signal stops at the null test above.
    m_wsdlReply = nullptr;

    const QString where = safeUrl(m_wsdlUrl);
    const QString prefix = QStringLiteral("Could not load the service description from %1: ").arg(where);
    ServiceFault fault;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const Cause cause = transportCause(reply, *m_wsdlGuard);
    if (cause.kind != Kind::None) {
        fault = faultOf(cause, prefix, status);
    } else if (status >= 300) {
        // The body of an error page is not parsed: its status says more than a parser's complaint
        // about HTML would.
        fault = faultOf({ Kind::Http, QStringLiteral("HTTP"), httpStatusText(reply) }, prefix, status);
    } else {
        QString error;
        m_wsdl = WsdlDefinition::parse(m_wsdlBody.take(), &error);
        if (!m_wsdl)
            fault = ServiceFault(ServiceFault::Kind::Wsdl, QStringLiteral("WSDL"),
                QStringLiteral("The service description at %1 is not usable: %2").arg(where, error))
                        .withDetail(QStringLiteral("The service description is not usable: %1").arg(error));
    }
    m_wsdlBody.clear();

    // Taken out before any signal goes out. A listener that answers wsdlFailed with a new invoke()
    // puts its call into the emptied list and, the state being Failed by then, starts a new load;
    // the loop below does not fail that call with the old fault.
    const QList<CallPtr> waiting = std::exchange(m_waiting, {});
    if (fault.isFault()) {
        m_state = WsdlState::Failed;
        qCWarning(lcSoap).noquote() << fault.message();
        emit wsdlFailed(fault);
        for (const CallPtr &call : waiting)
            finish(call, {}, fault);
        return;
    }
    m_state = WsdlState::Loaded;
    qCDebug(lcSoap) << "WSDL loaded:" << m_wsdl->operations().size() << "operations";
    emit wsdlLoaded();
    for (const CallPtr &call : waiting) {
        // A listener of wsdlLoaded, or of the failure of a call sent earlier in this loop, may
        // have abandoned this one, which the local list still holds.
        if (m_calls.contains(call))
            send(call);
    }
}

AsyncToken *SoapConnection::invoke(
    const QString &operation, const QVariantList &arguments, Decoder decoder, QObject *tokenParent, Mode mode)
{
    // Shared, because the lists, the timer and the guard's callbacks each hold the call, and it
    // may leave m_calls while one of them is still to run.
    auto call = std::make_shared<Call>();
    call->token = new AsyncToken(operation, tokenParent ? tokenParent : this);
    call->operation = operation;
    call->arguments = arguments;
    call->decoder = std::move(decoder);
    call->mode = mode;
    // Entered before invoked() is emitted, so that a listener can already abandon the call by its
    // token.
    m_calls.append(call);
    if (mode == Mode::Foreground)
        emit invoked(call->token);

    if (m_state == WsdlState::Loaded) {
        // Even a call that fails at once must not deliver before the caller has attached.
        QTimer::singleShot(0, this, [this, call] {
            // The call may have been abandoned before the timer fires. If the connection itself
            // goes, the timer goes with it, having it as context.
            if (m_calls.contains(call))
                send(call);
        });
    } else {
        // Queued first, then loadWsdl(), which returns at once when a load is already under way.
        m_waiting.append(call);
        loadWsdl();
    }
    return call->token;
}

void SoapConnection::send(const CallPtr &call)
{
    const WsdlDefinition::Operation *op = m_wsdl->operation(call->operation);
    if (!op) {
        finish(call, {},
            ServiceFault(ServiceFault::Kind::Usage, QStringLiteral("Usage"),
                QStringLiteral("The service does not offer the operation %1").arg(call->operation)));
        return;
    }
    QString error;
    const QByteArray envelope = SoapEnvelopeWriter::write(*m_wsdl, *op, call->arguments, &error);
    call->arguments.clear(); // may hold a password; not needed any more
    // Null, not merely empty, marks an envelope that could not be written; the reason is in
    // `error`.
    if (envelope.isNull()) {
        finish(call, {}, ServiceFault(ServiceFault::Kind::Usage, QStringLiteral("Usage"), error));
        return;
    }
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // SOAP 1.1 wants the action in quotes; an operation without one sends an empty pair.
    request.setRawHeader("SOAPAction", '"' + op->soapAction.toUtf8() + '"');
    // Unlike the WSDL, which may be redirected within its origin, a call is not to be redirected
    // at all: its envelope is meant for m_endpoint.
    TransferGuard::prepare(request, TransferGuard::Redirects::Refuse);
    qCDebug(lcSoap) << "sending" << call->operation << "to" << safeUrl(m_endpoint);

    QNetworkReply *reply = m_nam->post(request, envelope);
    call->reply = reply;
    const qint64 maxBytes = m_limits.maxReplyBytes;
    call->guard = watch(reply, maxBytes, TransferGuard::Redirects::Refuse, [call, maxBytes](const QByteArray &piece) {
        // The announced size, within the cap: the body then lands in one block that the decoder
        // takes over as it is. A compressed body grows when inflated; it is collected as it comes.
        if (call->body.isEmpty() && call->reply && !call->reply->hasRawHeader("Content-Encoding")) {
            // Without the header this is 0, and the body simply grows piece by piece.
            const qint64 announced = call->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // A size over the cap is not reserved, so a header alone cannot cause a huge
            // allocation: with a cap of 1000 and 5000 announced, expect() is skipped. A negative
            // cap means none.
            if (announced > 0 && (maxBytes < 0 || announced <= maxBytes))
                call->body.expect(qsizetype(announced));
        }
        call->body.append(piece);
        return true;
    });
    // Connected with this object as receiver, which is what lets stop() cut the callback off with
    // disconnect(this).
    connect(call->guard, &TransferGuard::finished, this, [this, call] { onReplyFinished(call); });
}

void SoapConnection::onReplyFinished(const CallPtr &call)
{
    QNetworkReply *reply = call->reply;
    if (!reply || !call->guard || !m_calls.contains(call))
        return;
    reply->deleteLater();
    const QString prefix = call->operation + QStringLiteral(" failed: ");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    const Cause cause = transportCause(reply, *call->guard);
    if (cause.kind != Kind::None) {
        // What arrived before the transfer broke is incomplete and never reaches the decoder.
        call->body.clear();
        finish(call, {}, faultOf(cause, prefix, status));
        return;
    }

    const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // A missing type is let through to the XML reader; a stated one must be XML.
    const bool xml = type.isEmpty() || isXmlType(type);
    const Cause http { Kind::Http, QStringLiteral("HTTP"),
        httpStatusText(reply) + QStringLiteral(" from ") + TransferGuard::hostOf(reply->request().url()) };
    ServiceFault fault;
    QVariant value;
    // The order decides what the user reads. A 500 with an HTML page ends here as an HTTP fault, a
    // 200 with HTML is Malformed in the next branch, and a 500 with XML goes on to the decoder,
    // since it may be a SOAP fault.
    if (status >= 300 && (call->body.isEmpty() || !xml)) {
        fault = faultOf(http, prefix, status);
    } else if (!xml) {
        fault = faultOf({ Kind::Malformed, QStringLiteral("Malformed"),
                            QStringLiteral("the reply is %1, not XML").arg(QString::fromLatin1(type.left(80))) },
            prefix, status);
    } else if (call->body.isEmpty()) {
        fault = faultOf(
            { Kind::Malformed, QStringLiteral("Malformed"), QStringLiteral("the reply is empty") }, prefix, status);
    } else {
        // The operation is there: send() found it in the same WSDL, which is not loaded again once
        // the state is Loaded.
        value = call->decoder(call->body.take(), *m_wsdl, *m_wsdl->operation(call->operation), &fault);
        // A SOAP fault says more than the HTTP status it came with (usually 500).
        if (status >= 300 && fault.kind() != ServiceFault::Kind::Soap)
            fault = faultOf(http, prefix, status);
    }
    call->body.clear();
    finish(call, value, fault);
}

void SoapConnection::finish(const CallPtr &call, const QVariant &value, const ServiceFault &fault)
{
    // Taking the call out before anything is delivered keeps it to one outcome, also when a
    // listener comes back into this object during the delivery.
    if (!m_calls.removeOne(call))
        return;
    // cancelForeground() can end a call that still waits for the WSDL; left here, it would be kept
    // until the load ends.
    m_waiting.removeOne(call);
    // Whoever hears of the delivery may drop the client, and the token with it.
    QPointer<AsyncToken> token = call->token;
    const bool foreground = call->mode == Mode::Foreground;
    if (!token) {
        // The token went away with its parent; keep the invoke/finish pairing for listeners.
        if (foreground)
            emit fault.isFault() ? faultDelivered(nullptr) : resultDelivered(nullptr);
        return;
    }
    if (fault.isFault()) {
        qCDebug(lcSoap).noquote() << call->operation << "fault:" << fault.kindName();
        if (foreground)
            emit faultDelivered(token);
        token->deliverFault(fault);
    } else {
        if (foreground)
            emit resultDelivered(token);
        token->deliverResult(value);
    }
    // The handler may have deleted the token, which the QPointer shows. After the delivery only
    // this local is used, no member, as the connection may be gone too.
    if (token)
        token->deleteLater();
}
