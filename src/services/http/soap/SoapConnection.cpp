#include "SoapConnection.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "services/http/AsyncToken.h"
#include "services/http/soap/SoapEnvelopeWriter.h"

Q_LOGGING_CATEGORY(lcSoap, "skarnel.soap", QtInfoMsg)

namespace {

QString httpReason(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
}

} // namespace

SoapConnection::SoapConnection(QObject *parent) : QObject(parent), m_nam(new QNetworkAccessManager(this))
{
    m_nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

SoapConnection::~SoapConnection()
{
    abandonAll();
    if (m_wsdlReply) {
        m_wsdlReply->disconnect(this);
        m_wsdlReply->abort();
    }
}

QString SoapConnection::safeUrl(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

int SoapConnection::abandonAll()
{
    const QList<CallPtr> calls = std::exchange(m_calls, {});
    m_waiting.clear();
    for (const CallPtr &call : calls) {
        if (call->reply) {
            call->reply->disconnect(this);
            call->reply->abort();
            call->reply->deleteLater();
        }
    }
    return calls.size();
}

void SoapConnection::loadWsdl()
{
    if (m_state == WsdlState::Loading || m_state == WsdlState::Loaded)
        return;
    m_state = WsdlState::Loading;
    m_wsdlBody.clear();
    m_wsdlTooLarge = false;
    qCDebug(lcSoap) << "loading WSDL" << safeUrl(m_wsdlUrl);
    QNetworkRequest request(m_wsdlUrl);
    request.setTransferTimeout(m_limits.transferTimeoutMs);
    QNetworkReply *reply = m_nam->get(request);
    m_wsdlReply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (m_wsdlTooLarge)
            return;
        m_wsdlBody += reply->readAll();
        if (m_wsdlBody.size() > m_limits.maxWsdlBytes) {
            m_wsdlTooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &SoapConnection::onWsdlFinished);
}

void SoapConnection::onWsdlFinished()
{
    QNetworkReply *reply = m_wsdlReply;
    if (!reply)
        return;
    reply->deleteLater();
    m_wsdlReply = nullptr;
    if (!m_wsdlTooLarge)
        m_wsdlBody += reply->readAll();

    const QString where = safeUrl(m_wsdlUrl);
    ServiceFault fault;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_wsdlTooLarge) {
        fault = ServiceFault(ServiceFault::Kind::Wsdl, QStringLiteral("WSDL"),
                             QStringLiteral("The service description at %1 is larger than %2 bytes; refused")
                                 .arg(where)
                                 .arg(m_limits.maxWsdlBytes));
    } else if (status >= 300 || (reply->error() != QNetworkReply::NoError && status == 0)) {
        const QString why = status >= 300 ? QStringLiteral("HTTP %1 %2").arg(status).arg(httpReason(reply))
                                          : reply->errorString();
        fault = ServiceFault(ServiceFault::Kind::Wsdl, QStringLiteral("WSDL"),
                             QStringLiteral("Could not load the service description from %1: %2").arg(where, why),
                             status);
    } else {
        QString error;
        m_wsdl = WsdlDefinition::parse(m_wsdlBody, &error);
        if (!m_wsdl)
            fault = ServiceFault(ServiceFault::Kind::Wsdl, QStringLiteral("WSDL"),
                                 QStringLiteral("The service description at %1 is not usable: %2").arg(where, error));
    }
    m_wsdlBody.clear();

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
        if (m_calls.contains(call))
            send(call);
    }
}

AsyncToken *SoapConnection::invoke(const QString &operation, const QVariantList &arguments, Decoder decoder,
                                   QObject *tokenParent)
{
    auto call = std::make_shared<Call>();
    call->token = new AsyncToken(operation, tokenParent ? tokenParent : this);
    call->operation = operation;
    call->arguments = arguments;
    call->decoder = std::move(decoder);
    m_calls.append(call);
    emit invoked(call->token);

    if (m_state == WsdlState::Loaded) {
        // Even a call that fails at once must not deliver before the caller has attached.
        QTimer::singleShot(0, this, [this, call] {
            if (m_calls.contains(call))
                send(call);
        });
    } else {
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
    if (envelope.isNull()) {
        finish(call, {}, ServiceFault(ServiceFault::Kind::Usage, QStringLiteral("Usage"), error));
        return;
    }
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + op->soapAction.toUtf8() + '"');
    request.setTransferTimeout(m_limits.transferTimeoutMs);
    qCDebug(lcSoap) << "sending" << call->operation << "to" << safeUrl(m_endpoint);

    QNetworkReply *reply = m_nam->post(request, envelope);
    call->reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, call, reply] {
        if (call->tooLarge)
            return;
        call->body += reply->readAll();
        if (call->body.size() > m_limits.maxReplyBytes) {
            call->tooLarge = true;
            call->body.clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, call, reply] {
        // A reply that announces its excess is refused before it is read.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > m_limits.maxReplyBytes && !call->tooLarge) {
            call->tooLarge = true;
            call->body.clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, call] { onReplyFinished(call); });
}

void SoapConnection::onReplyFinished(const CallPtr &call)
{
    QNetworkReply *reply = call->reply;
    if (!reply || !m_calls.contains(call))
        return;
    reply->deleteLater();
    if (!call->tooLarge)
        call->body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (call->tooLarge) {
        finish(call, {},
               ServiceFault(ServiceFault::Kind::Refused, QStringLiteral("Refused"),
                            QStringLiteral("Reply to %1 is larger than %2 bytes; refused")
                                .arg(call->operation)
                                .arg(m_limits.maxReplyBytes)));
        return;
    }
    if (status == 0 && reply->error() != QNetworkReply::NoError) {
        finish(call, {},
               ServiceFault(ServiceFault::Kind::Network, QStringLiteral("Network"),
                            QStringLiteral("%1 failed: %2").arg(call->operation, reply->errorString())));
        return;
    }

    ServiceFault fault;
    QVariant value;
    const QString httpText = QStringLiteral("%1 failed: HTTP %2 %3").arg(call->operation).arg(status).arg(httpReason(reply));
    if (call->body.isEmpty()) {
        fault = status >= 300 ? ServiceFault(ServiceFault::Kind::Http, QStringLiteral("HTTP"), httpText, status)
                              : ServiceFault(ServiceFault::Kind::Malformed, QStringLiteral("Malformed"),
                                             QStringLiteral("Reply to %1 is empty").arg(call->operation));
    } else {
        value = call->decoder(call->body, *m_wsdl, *m_wsdl->operation(call->operation), &fault);
        // A SOAP fault says more than the HTTP status it came with (usually 500).
        if (status >= 300 && fault.kind() != ServiceFault::Kind::Soap)
            fault = ServiceFault(ServiceFault::Kind::Http, QStringLiteral("HTTP"), httpText, status);
    }
    call->body.clear();
    finish(call, value, fault);
}

void SoapConnection::finish(const CallPtr &call, const QVariant &value, const ServiceFault &fault)
{
    if (!m_calls.removeOne(call))
        return;
    m_waiting.removeOne(call);
    AsyncToken *token = call->token;
    if (!token) {
        // The token went away with its parent; keep the invoke/finish pairing for listeners.
        emit fault.isFault() ? faultDelivered(nullptr) : resultDelivered(nullptr);
        return;
    }
    if (fault.isFault()) {
        qCDebug(lcSoap).noquote() << call->operation << "fault:" << fault.kindName();
        emit faultDelivered(token);
        token->deliverFault(fault);
    } else {
        emit resultDelivered(token);
        token->deliverResult(value);
    }
    token->deleteLater();
}
