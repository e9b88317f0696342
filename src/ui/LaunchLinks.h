#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class SingleInstance;

// Launch notifications: links that reach the running program, forwarded by a later start of it
// with the same settings folder. The shell subscribes and hands each link to the preferences.
class LaunchLinks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // QML is given this very object (through create()), never one of its own.
    static LaunchLinks *instance();
    static LaunchLinks *create(QQmlEngine *, QJSEngine *);

    // The local socket that programs sharing this user's settings folder meet at.
    static QString instanceName();

    // Later starts forward their links to this program from now on; false when that cannot be set
    // up. `listening`, when given, is the instance that already listens (SingleInstance::start()
    // made this program the profile's); it is taken over.
    bool listenForLaterStarts(SingleInstance *listening = nullptr);

    Q_INVOKABLE void deliver(const QString &link) { emit linkArrived(link); }

signals:
    void linkArrived(const QString &link);

private:
    LaunchLinks() = default;

    SingleInstance *m_single = nullptr;
};
