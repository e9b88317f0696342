#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

// The host-check event the client declares: whether a host needs a logon, failed or is ready.
// Nothing creates or dispatches it yet; the login screen starts a logon directly.
class HostCheckEvent
{
    Q_GADGET
    Q_PROPERTY(QString type READ type)
    Q_PROPERTY(QString host READ host)
    Q_PROPERTY(QVariant reason READ reason)
    Q_PROPERTY(bool bubbles READ bubbles)
    Q_PROPERTY(bool cancelable READ cancelable)
    Q_PROPERTY(int eventPhase READ eventPhase)
public:
    static const QString HOST_NEED_LOGON; // "hostNeedLogon"
    static const QString HOST_ERROR; // "hostError"
    static const QString HOST_READY; // "hostReady"
    // Event phases, as event sources number them.
    enum Phase { CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3 };

    HostCheckEvent() = default;
    HostCheckEvent(const QString &type, const QString &host, const QVariant &reason = QVariant(), bool bubbles = false,
        bool cancelable = false);

    QString type() const { return m_type; }
    QString host() const { return m_host; }
    // The event that caused this one; invalid (absent) by default.
    QVariant reason() const { return m_reason; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }
    int eventPhase() const { return m_eventPhase; }

    HostCheckEvent clone() const { return *this; }
    // [HostCheckEvent host="h" reason=null type="hostReady" bubbles=false cancelable=false eventPhase=2]
    Q_INVOKABLE QString toString() const;

private:
    QString m_type;
    QString m_host;
    QVariant m_reason;
    bool m_bubbles = false;
    bool m_cancelable = false;
    int m_eventPhase = AT_TARGET;
};

Q_DECLARE_METATYPE(HostCheckEvent)
