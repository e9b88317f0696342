/*
 * Relays one token at a time, storing each outcome before announcing it.
 */
#include "CallResponder.h"

CallResponder::CallResponder(QObject *parent)
    : QObject(parent)
{ }

void CallResponder::setToken(AsyncToken *token)
{
    if (m_token == token)
        return;
    // Cuts every connection from the old token, destroyed() included, so its late answer no longer
    // gets here.
    if (m_token)
        disconnect(m_token, nullptr, this, nullptr);
    m_token = token;
    if (token) {
        connect(token, &AsyncToken::result, this, &CallResponder::onResult);
        connect(token, &AsyncToken::fault, this, &CallResponder::onFault);
        // QPointer is already null when destroyed() is emitted, so readers of token() then get
        // null.
        connect(token, &QObject::destroyed, this, [this] { emit tokenChanged(); });
    }
    emit tokenChanged();
}

void CallResponder::onResult(const QVariant &value)
{
    m_lastResult = value;
    emit lastResultChanged();
    emit result(AsyncToken::toQmlValue(value));
}

void CallResponder::onFault(const ServiceFault &fault)
{
    m_lastFault = fault;
    emit lastFaultChanged();
    emit this->fault(fault);
}
