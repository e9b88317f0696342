#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The document that could not be opened last (no viewer, a failed download, no browser), for the
// page tab to say so with a Retry. One for the whole program: the opening may outlive the column
// or bullet line that asked for it.
class DocumentFailure : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY changed)
    // The translated message, and one line with the cause.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)

public:
    static DocumentFailure *instance();
    static DocumentFailure *create(QQmlEngine *, QJSEngine *);

    bool active() const { return !m_url.isEmpty(); }
    QString message() const;
    QString detail() const { return m_detail; }

    // An opening of url failed; detail is the opener's word for why, empty when there is no opener.
    void report(const QString &url, const QString &fileName, const QString &detail, bool noOpener);
    // An opening of url went through: a failure of that same document is over.
    void succeeded(const QString &url);

    // Opens the failed document again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    explicit DocumentFailure(QObject *parent = nullptr);
    QString m_url;
    QString m_fileName;
    QString m_detail;
    bool m_noOpener = false;
};
