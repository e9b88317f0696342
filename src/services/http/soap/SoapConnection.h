#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

#include "services/http/ReplyBuffer.h"
#include "services/http/ServiceFault.h"
#include "services/http/TransferGuard.h"
#include "services/http/soap/WsdlDefinition.h"

class AsyncToken;
class QNetworkAccessManager;
class QNetworkReply;

// One SOAP 1.1 service over HTTP: loads its WSDL, holds calls until the WSDL is in (or faults
// them when it can't be loaded), writes each request in the form the WSDL gives, and hands the
// reply body to the call's decoder. Every accepted call on the screen's behalf (Mode::Foreground)
// emits invoked() once and later exactly one of resultDelivered() / faultDelivered(), before its
// token hears of it; a background call emits neither, so nothing waits on the screen for it.
//
// Request bodies carry passwords and session ids: they are never logged, nor are URLs with user
// information or queries. TLS certificate checks are Qt's defaults and are never relaxed. A call
// is never redirected (its body would go to another host); the WSDL follows redirects within its
// own origin only. Every transfer is bounded in bytes, in silence and in total time.
class SoapConnection : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        qint64 maxReplyBytes = 32 * 1024 * 1024;
        qint64 maxWsdlBytes = 4 * 1024 * 1024;
        int maxDepth = 128;
        // No byte in either direction for this long ends a transfer.
        int inactivityTimeoutMs = 60 * 1000;
        // A transfer still running after this long ends, however steadily it trickles.
        int deadlineMs = 120 * 1000;
    };
    enum class WsdlState { Idle, Loading, Loaded, Failed };
    Q_ENUM(WsdlState)
    // Whether the screen waits for a call (the busy blocker follows invoked() and the deliveries).
    enum class Mode { Foreground, Background };

    // Turns a reply body into the call's result; sets *fault (and returns anything) when the
    // body is a SOAP fault or doesn't decode. The body is the connection's own, handed over: a
    // decoder that parses in place needs no copy of it.
    using Decoder = std::function<QVariant(
        QByteArray body, const WsdlDefinition &wsdl, const WsdlDefinition::Operation &operation, ServiceFault *fault)>;

    explicit SoapConnection(QObject *parent = nullptr);
    ~SoapConnection() override;

    void setWsdlUrl(const QUrl &url) { m_wsdlUrl = url; }
    QUrl wsdlUrl() const { return m_wsdlUrl; }
    // Replaces the address the WSDL gives.
    void setEndpoint(const QUrl &url) { m_endpoint = url; }
    QUrl endpoint() const { return m_endpoint; }
    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }
    // What every connection made from now on starts with (settings read at start, CLI options).
    static void setDefaultLimits(const Limits &limits);
    static Limits defaultLimits();

    // Starts loading unless loaded or loading.
    void loadWsdl();
    WsdlState wsdlState() const { return m_state; }
    const WsdlDefinition *wsdl() const { return m_wsdl ? &*m_wsdl : nullptr; }

    // The token is parented to tokenParent (this if null) and deleted after its delivery.
    AsyncToken *invoke(const QString &operation, const QVariantList &arguments, Decoder decoder,
        QObject *tokenParent = nullptr, Mode mode = Mode::Foreground);

    int outstandingCalls() const { return m_calls.size(); }
    // Drops every outstanding call without delivering anything; returns how many of them were
    // foreground calls (invoked() without a delivery).
    int abandonAll();
    // Drops the one outstanding call of this token (its transfer is aborted, nothing is
    // delivered, the token goes) and says whether it was a foreground call; nothing when it is
    // not outstanding here.
    std::optional<Mode> abandon(AsyncToken *token);

    // The user stopped waiting: every foreground call ends now with fault (its transfer is
    // aborted, the fault delivered as any other); background calls go on.
    void cancelForeground(const ServiceFault &fault);

    // Text fit for a log line: no user information, no query.
    static QString safeUrl(const QUrl &url);

signals:
    void invoked(AsyncToken *token);
    void resultDelivered(AsyncToken *token);
    void faultDelivered(AsyncToken *token);
    void wsdlLoaded();
    void wsdlFailed(const ServiceFault &fault);

private:
    struct Call
    {
        QPointer<AsyncToken> token;
        QString operation;
        QVariantList arguments;
        Decoder decoder;
        Mode mode = Mode::Foreground;
        QPointer<QNetworkReply> reply;
        QPointer<TransferGuard> guard;
        ReplyBuffer body;
    };
    using CallPtr = std::shared_ptr<Call>;

    void send(const CallPtr &call);
    void onReplyFinished(const CallPtr &call);
    void onWsdlFinished();
    TransferGuard *watch(
        QNetworkReply *reply, qint64 maxBytes, TransferGuard::Redirects redirects, TransferGuard::Sink sink);
    void finish(const CallPtr &call, const QVariant &value, const ServiceFault &fault);
    void stop(const CallPtr &call);

    QNetworkAccessManager *m_nam;
    QUrl m_wsdlUrl;
    QUrl m_endpoint;
    Limits m_limits = defaultLimits();
    WsdlState m_state = WsdlState::Idle;
    std::optional<WsdlDefinition> m_wsdl;
    QPointer<QNetworkReply> m_wsdlReply;
    QPointer<TransferGuard> m_wsdlGuard;
    ReplyBuffer m_wsdlBody;
    QList<CallPtr> m_calls; // all outstanding, in order of invocation
    QList<CallPtr> m_waiting; // held until the WSDL is in
};
