#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Opens a document link of a process column or bullet line under the busy blocker. Each opening
// listens to the opener's completion for itself only, so an earlier opening does not react to a
// later one.
class DocumentOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DocumentOpener(QObject *parent = nullptr);

    // url: the document's file URL, or its copy kept in the offline store; fileName: the link's
    // label. Any other URL, or one that ExternalLinkRule refuses, is not opened: failed() says why.
    // When the platform has no document opener no blocker is added, and DocumentFailure says that
    // nothing can open it. A failed opening is told to DocumentFailure too.
    Q_INVOKABLE void open(const QString &url, const QString &fileName);

signals:
    // The opening started by this object's open() has ended, whether or not the document showed.
    void finished();
    // The same opening failed; detail is the opener's word for why (empty: no opener at all).
    void failed(const QString &detail);
};
