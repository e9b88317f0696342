#include "FaultText.h"

#include <QRegularExpression>

#include "services/http/ServiceFault.h"

namespace {

// "Cannot reach 127.0.0.1:8640: connection refused", from the short line the connection gives
// an unreachable server ("Cannot reach HOST: REASON"); the server's address alone without it.
QString unreachable(const ServiceFault &fault)
{
    static const QRegularExpression form(QStringLiteral("^Cannot reach (\\S+): (.+)$"));
    const QRegularExpressionMatch match = form.match(FaultText::shortened(fault.detail()));
    if (!match.hasMatch()) {
        //% "Cannot reach the server."
        return qtTrId("FAULT_UNREACHABLE");
    }
    QString reason = match.captured(2);
    reason[0] = reason.at(0).toLower();
    //% "Cannot reach %1: %2"
    return qtTrId("FAULT_UNREACHABLE_HOST").arg(match.captured(1), reason);
}

// "You stopped waiting for 127.0.0.1:8640.", from the client's "Stopped waiting for HOST".
QString cancelled(const ServiceFault &fault)
{
    static const QRegularExpression form(QStringLiteral("^Stopped waiting for (\\S+)$"));
    const QRegularExpressionMatch match = form.match(FaultText::shortened(fault.detail()));
    if (!match.hasMatch()) {
        //% "You stopped waiting for the server."
        return qtTrId("FAULT_CANCELLED");
    }
    //% "You stopped waiting for %1."
    return qtTrId("FAULT_CANCELLED_HOST").arg(match.captured(1));
}

} // namespace

FaultText::FaultText(QObject *parent)
    : QObject(parent)
{ }

QString FaultText::cause(const ServiceFault &fault)
{
    using Kind = ServiceFault::Kind;
    switch (fault.kind()) {
    case Kind::None:
        return {};
    case Kind::Cancelled:
        return cancelled(fault);
    case Kind::Unreachable:
        return unreachable(fault);
    case Kind::Network:
        //% "The connection to the server failed."
        return qtTrId("FAULT_NETWORK");
    case Kind::TimedOut: {
        // Which limit, and after how long: "timed out after 60 s: nothing came from host".
        QString which = shortened(fault.detail());
        if (!which.isEmpty())
            which[0] = which.at(0).toLower();
        //% "The server did not answer in time: %1"
        return qtTrId("FAULT_TIMEOUT").arg(which);
    }
    case Kind::Tls:
        //% "The server's TLS certificate was refused."
        return qtTrId("FAULT_TLS");
    case Kind::Soap:
        //% "The server answered with an error: %1"
        return qtTrId("FAULT_SERVER").arg(shortened(fault.message()));
    case Kind::Http:
    case Kind::Malformed:
    case Kind::Refused:
    case Kind::Decode:
    case Kind::Wsdl:
    case Kind::Redirect:
    case Kind::Usage:
        return qtTrId("FAULT_SERVER").arg(shortened(fault.detail()));
    }
    return {};
}

QString FaultText::cause(const QVariant &fault)
{
    if (!fault.canConvert<ServiceFault>())
        return {};
    return cause(fault.value<ServiceFault>());
}

bool FaultText::isConnectionFault(const ServiceFault &fault)
{
    using Kind = ServiceFault::Kind;
    const Kind kind = fault.kind();
    return kind == Kind::Unreachable || kind == Kind::TimedOut || kind == Kind::Tls || kind == Kind::Network
        || kind == Kind::Cancelled;
}

QString FaultText::refusedCredentials()
{
    //% "The server refused the user name or password."
    return qtTrId("FAULT_CREDENTIALS");
}

QString FaultText::shortened(const QString &text, int max)
{
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.size() <= max)
        return line;
    return line.left(max - 1).trimmed() + QChar(0x2026);
}
