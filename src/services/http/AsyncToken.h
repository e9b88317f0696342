#pragma once

#include <QObject>
#include <QVariant>

#include "services/http/ServiceFault.h"

// The handle of one service call. The call returns it at once; exactly one of result() or
// fault() follows later, always from the event loop (never inside the call), so handlers attached
// right after the call are never late.
//
// Lifetime: the client parents every token to itself and deletes it (deleteLater) once its result
// or fault has been delivered, so a handler may still read the token while it runs. Hold a
// CallResponder, or copy lastResult(), to keep a result beyond that.
//
// Values: lastResult() and the result signal carry the decoded value in its C++ form (records as
// QSharedPointer, lists as QSharedPointer<RecordList>, plain values as they are). The QML property
// lastResult gives the same value with records and lists as plain QObject pointers, which stay
// valid while the token (or whoever else holds the record) lives.
class AsyncToken : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString operation READ operation CONSTANT)
    Q_PROPERTY(QVariant lastResult READ qmlLastResult NOTIFY finished)
    Q_PROPERTY(ServiceFault lastFault READ lastFault NOTIFY finished)
    Q_PROPERTY(bool done READ isDone NOTIFY finished)
public:
    explicit AsyncToken(const QString &operation, QObject *parent = nullptr);

    QString operation() const { return m_operation; }
    QVariant lastResult() const { return m_lastResult; }
    QVariant qmlLastResult() const { return toQmlValue(m_lastResult); }
    ServiceFault lastFault() const { return m_lastFault; }
    bool isDone() const { return m_done; }

    // Called by the SOAP connection; the first delivery wins, later ones are ignored.
    void deliverResult(const QVariant &value);
    void deliverFault(const ServiceFault &fault);

    // Shared pointers to QObjects become plain QObject pointers, the rest stays as is.
    static QVariant toQmlValue(const QVariant &value);

signals:
    void result(const QVariant &value);
    void fault(const ServiceFault &fault);
    void finished();

private:
    QString m_operation;
    QVariant m_lastResult;
    ServiceFault m_lastFault;
    bool m_done = false;
};
