#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/DocumentOpener.h"

class QJSEngine;
class QQmlEngine;

// What a tap on a link line does, for every line of every column: a web link goes through the
// internal-link rule (a link into the server's own web client shows that node on the page tab,
// through the Navigator; any other URL opens in the system browser, when ExternalLinkRule lets it);
// a document goes to the document opener under the busy blocker, or, while the app reads offline,
// opens from its copy kept on the device. One instance serves all lines, so a line needs no objects
// of its own to open its link.
class LinkOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static LinkOpener *instance();
    static LinkOpener *create(QQmlEngine *, QJSEngine *);

    // link: a Link record; only "file", "linkfile" and "http" links do anything. fileName: the name
    // under which a document opens. Empty when the link was opened (or has nothing to open);
    // otherwise the one line that says why it was not: a web address the system may not be handed,
    // or a document that is not kept on the device while the app is offline.
    Q_INVOKABLE QString open(QObject *link, const QString &fileName);
    // The internal-link rule for one URL; the same answer as open().
    Q_INVOKABLE QString openUrl(const QString &url);
    // Why the link would not be opened, whatever the network does: empty for a link that opens
    // (or has nothing to open). A line draws such a link as one that cannot be opened.
    Q_INVOKABLE QString refusal(QObject *link) const;

private:
    explicit LinkOpener(QObject *parent = nullptr);
    DocumentOpener m_documents;
};
