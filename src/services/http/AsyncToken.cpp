/*
 * Keeps the first outcome of a call and signals it; both deliveries share m_done, so a fault after
 * a result is dropped too.
 */
#include "AsyncToken.h"

AsyncToken::AsyncToken(const QString &operation, QObject *parent)
    : QObject(parent)
    , m_operation(operation)
{ }

void AsyncToken::deliverResult(const QVariant &value)
{
    if (m_done)
        return;
    // Set before any signal goes out: a handler of finished() already finds the token done and its
    // value in place.
    m_done = true;
    m_lastResult = value;
    emit finished();
    emit result(value);
}

void AsyncToken::deliverFault(const ServiceFault &fault)
{
    if (m_done)
        return;
    m_done = true;
    m_lastFault = fault;
    emit finished();
    // Through this, because the parameter hides the signal of the same name.
    emit this->fault(fault);
}

QVariant AsyncToken::toQmlValue(const QVariant &value)
{
    static const QMetaType objectType = QMetaType::fromType<QObject *>();
    if (!value.isValid() || value.metaType() == objectType)
        return value;
    if (QMetaType::canConvert(value.metaType(), objectType)) {
        QObject *object = nullptr;
        if (QMetaType::convert(value.metaType(), value.constData(), objectType, &object))
            return QVariant::fromValue(object);
    }
    return value;
}
