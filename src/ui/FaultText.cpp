#include "FaultText.h"

#include "services/http/ServiceFault.h"

FaultText::FaultText(QObject *parent)
    : QObject(parent)
{ }

QString FaultText::cause(const ServiceFault &fault)
{
    using Kind = ServiceFault::Kind;
    switch (fault.kind()) {
    case Kind::None:
    case Kind::Cancelled:
        return {};
    case Kind::Unreachable:
        //% "Cannot reach the server."
        return qtTrId("FAULT_UNREACHABLE");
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
