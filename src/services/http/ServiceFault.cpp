#include "ServiceFault.h"

#include <QMetaEnum>

#include "core/PrintableText.h"

// A fault's texts carry what the server sent (its fault string and code, a reason phrase, a
// content type, a host) to terminals, logs and screens: printable, of bounded length. A message
// keeps its line breaks (a screen shows its first line).
ServiceFault::ServiceFault(Kind kind, QString code, QString message, int httpStatus)
    : m_kind(kind)
    , m_code(PrintableText::line(code))
    , m_message(PrintableText::lines(message, PrintableText::MESSAGE_LENGTH))
    , m_httpStatus(httpStatus)
{ }

ServiceFault ServiceFault::withDetail(QString detail) const
{
    ServiceFault f = *this;
    f.m_detail = PrintableText::lines(detail, PrintableText::MESSAGE_LENGTH);
    return f;
}

QString ServiceFault::kindName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<Kind>().valueToKey(int(m_kind)));
}

QString ServiceFault::toString() const
{
    // Message "Failed" with code "X" gives "Failed [X]"; without a code the brackets are dropped.
    if (m_code.isEmpty())
        return m_message;
    return m_message + QStringLiteral(" [") + m_code + QLatin1Char(']');
}
