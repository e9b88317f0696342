#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The value all page views and process columns share: the largest measured headline height among
// the columns of the process page shown last. Columns raise it; configuring a page resets it to 0.
class PageViewShared : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double maxProcessChildHeight READ maxProcessChildHeight WRITE setMaxProcessChildHeight NOTIFY
                   maxProcessChildHeightChanged)

public:
    static PageViewShared *instance();
    static PageViewShared *create(QQmlEngine *, QJSEngine *);

    double maxProcessChildHeight() const { return m_maxProcessChildHeight; }
    void setMaxProcessChildHeight(double height);
    // Raises the shared maximum to height when that is larger.
    Q_INVOKABLE void raiseMaxProcessChildHeight(double height);

signals:
    void maxProcessChildHeightChanged();

private:
    explicit PageViewShared(QObject *parent = nullptr);
    double m_maxProcessChildHeight = 0;
};
