/*
 * Builds fault values, copies them with a detail added, and renders them as text.
 */
#include "ServiceFault.h"

#include <QMetaEnum>

ServiceFault::ServiceFault(Kind kind, QString code, QString message, int httpStatus)
    : m_kind(kind)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_httpStatus(httpStatus)
{ }

ServiceFault ServiceFault::withDetail(QString detail) const
{
    ServiceFault f = *this;
    f.m_detail = std::move(detail);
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
