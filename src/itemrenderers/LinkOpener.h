#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/DocumentOpener.h"

class QJSEngine;
class QQmlEngine;

// What a tap on a link line does, for every line of every column: a web link goes through the
// internal-link rule (a link into the server's own web client shows that node on the page tab,
// through the Navigator; any other URL opens in the system browser); a document goes to
// the document opener under the busy blocker, or, while the app reads offline, opens from its copy
// kept on the device. One instance serves all lines, so a line needs no objects of its own to
// open its link.
class LinkOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static LinkOpener *instance();
    static LinkOpener *create(QQmlEngine *, QJSEngine *);

    // link: a Link record; only "file", "linkfile" and "http" links do anything. fileName: the name
    // under which a document opens. False only for a document that cannot open because the app is
    // offline and no copy of it is kept on the device.
    Q_INVOKABLE bool open(QObject *link, const QString &fileName);
    // The internal-link rule for one URL.
    Q_INVOKABLE void openUrl(const QString &url);

private:
    explicit LinkOpener(QObject *parent = nullptr);
    DocumentOpener m_documents;
};
