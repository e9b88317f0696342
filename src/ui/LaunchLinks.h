#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Launch notifications: links that reach the running program (forwarded by a later start).
// The shell subscribes and hands each link to the preferences.
class LaunchLinks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static LaunchLinks *instance();
    static LaunchLinks *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void deliver(const QString &link) { emit linkArrived(link); }

signals:
    void linkArrived(const QString &link);
};
