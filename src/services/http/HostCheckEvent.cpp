/*
 * Defines the type names and writes an event as one line of text, with the event that caused it
 * nested inside.
 */
#include "HostCheckEvent.h"

const QString HostCheckEvent::HOST_NEED_LOGON = QStringLiteral("hostNeedLogon");
const QString HostCheckEvent::HOST_ERROR = QStringLiteral("hostError");
const QString HostCheckEvent::HOST_READY = QStringLiteral("hostReady");

// The phase is no parameter: it stays at AT_TARGET, which toString() writes as 2.
HostCheckEvent::HostCheckEvent(
    const QString &type, const QString &host, const QVariant &reason, bool bubbles, bool cancelable)
    : m_type(type)
    , m_host(host)
    , m_reason(reason)
    , m_bubbles(bubbles)
    , m_cancelable(cancelable)
{ }

QString HostCheckEvent::toString() const
{
    auto text = [](const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QString reason = QStringLiteral("null");
    if (m_reason.isValid()) {
        // canConvert() alone could also accept a type that merely converts to this class, so the
        // exact type is compared. The recursion ends because an event holds its reason by value
        // and cannot contain itself.
        if (m_reason.canConvert<HostCheckEvent>() && m_reason.metaType() == QMetaType::fromType<HostCheckEvent>())
            reason = m_reason.value<HostCheckEvent>().toString();
        else
            reason = m_reason.toString();
    }
    return QStringLiteral("[HostCheckEvent host=%1 reason=%2 type=%3 bubbles=%4 cancelable=%5 eventPhase=%6]")
        .arg(text(m_host), reason, text(m_type), flag(m_bubbles), flag(m_cancelable))
        .arg(m_eventPhase);
}
