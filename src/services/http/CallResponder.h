#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include "services/http/AsyncToken.h"

// A screen's lasting handle on its current call: assign the token of each new call; only the
// token currently assigned reaches result() and fault(). Keeps the last result (a strong
// reference) after the token itself is gone.
class CallResponder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(AsyncToken *token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(QVariant lastResult READ qmlLastResult NOTIFY lastResultChanged)
    Q_PROPERTY(ServiceFault lastFault READ lastFault NOTIFY lastFaultChanged)
public:
    explicit CallResponder(QObject *parent = nullptr);

    AsyncToken *token() const { return m_token; }
    void setToken(AsyncToken *token);

    // C++ form (shared pointers); see AsyncToken.
    QVariant lastResult() const { return m_lastResult; }
    QVariant qmlLastResult() const { return AsyncToken::toQmlValue(m_lastResult); }
    ServiceFault lastFault() const { return m_lastFault; }

signals:
    void tokenChanged();
    void lastResultChanged();
    void lastFaultChanged();
    // value in QML form (records as QObject pointers)
    void result(const QVariant &value);
    void fault(const ServiceFault &fault);

private:
    void onResult(const QVariant &value);
    void onFault(const ServiceFault &fault);

    QPointer<AsyncToken> m_token;
    QVariant m_lastResult;
    ServiceFault m_lastFault;
};
