#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ServiceFault;

// One translated line that says why a call failed, for the screens to show with their own
// message: the server cannot be reached (which, and why), did not answer in time, has a refused
// certificate, or answered with an error (its own words, shortened).
class FaultText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // A server's own words are cut to this many characters.
    static constexpr int MAX_DETAIL = 120;

    explicit FaultText(QObject *parent = nullptr);

    static QString cause(const ServiceFault &fault);
    // The same for a fault as QML holds it; empty for anything that is no fault.
    Q_INVOKABLE static QString cause(const QVariant &fault);
    // The call never got an answer from the server (unreachable, silent, its certificate refused,
    // the connection lost, the user stopped waiting): nothing typed but the address played a part.
    static bool isConnectionFault(const ServiceFault &fault);
    // A logon the server answered with no session: the user name or password was refused.
    Q_INVOKABLE static QString refusedCredentials();
    // The first line of text, without surrounding blanks, cut to max characters with an ellipsis.
    static QString shortened(const QString &text, int max = MAX_DETAIL);
};
