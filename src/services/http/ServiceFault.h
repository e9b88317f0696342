#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

// Why a service call failed. Every failure of a call ends in exactly one of these, delivered
// through the call's token; nothing is thrown across the event loop.
//
// kind says what went wrong in terms a screen can act on; detail() is one short line for the user
// (the host and the cause, no operation name); message() is the full text for logs and tools.
// They carry what a server sent, so they hold no control character but line breaks and tabs
// (PrintableText::lines) and are cut at PrintableText::MESSAGE_LENGTH; the code is one line of at
// most PART_LENGTH.
class ServiceFault
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(QString kindName READ kindName)
    Q_PROPERTY(QString code READ code)
    Q_PROPERTY(QString message READ message)
    Q_PROPERTY(QString detail READ detail)
    Q_PROPERTY(int httpStatus READ httpStatus)
public:
    enum class Kind {
        None, // no fault (default-constructed)
        Soap, // the server answered with a SOAP fault
        Http, // an HTTP error status without a SOAP fault in the body
        Network, // the connection failed in another way (closed mid-reply, protocol error)
        Malformed, // the reply is not XML, not well-formed or not a SOAP envelope
        Refused, // the reply breaks a safety limit (size, depth, DTD)
        Decode, // the reply does not fit the operation's declared result type
        Wsdl, // the service description could not be understood
        Usage, // the call itself is wrong (unknown operation, bad argument)
        Cancelled, // the client was dropped before the reply arrived
        Unreachable, // no connection: refused, unknown host, no network
        TimedOut, // no data for too long, or the whole call took too long
        Tls, // the server's TLS certificate was refused
        Redirect // the server redirected the call elsewhere; not followed
    };
    Q_ENUM(Kind)

    ServiceFault() = default;
    ServiceFault(Kind kind, QString code, QString message, int httpStatus = 0);

    // The same fault with its short line for the user set.
    ServiceFault withDetail(QString detail) const;

    Kind kind() const { return m_kind; }
    QString kindName() const;
    // For Soap: the faultcode as sent ("SOAP-ENV:Client"); otherwise a short fixed code.
    QString code() const { return m_code; }
    // Human-readable; for Soap the faultstring as sent. Never carries a password or session id.
    QString message() const { return m_message; }
    // One short line for the user; the message when no shorter one was given.
    QString detail() const { return m_detail.isEmpty() ? m_message : m_detail; }
    int httpStatus() const { return m_httpStatus; }
    bool isFault() const { return m_kind != Kind::None; }

    QString toString() const;

    bool operator==(const ServiceFault &o) const
    {
        return m_kind == o.m_kind && m_code == o.m_code && m_message == o.m_message && m_detail == o.m_detail
            && m_httpStatus == o.m_httpStatus;
    }
    bool operator!=(const ServiceFault &o) const { return !(*this == o); }

private:
    Kind m_kind = Kind::None;
    QString m_code;
    QString m_message;
    QString m_detail;
    int m_httpStatus = 0;
};

Q_DECLARE_METATYPE(ServiceFault)
