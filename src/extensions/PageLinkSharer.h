#pragma once

#include <QObject>
#include <QString>

// The share action of a page: puts the page's launch link on the clipboard and hands it to the
// platform's share sheet, the native extension "dk.skarnel.share" (function "share" with the link
// and a subject). Where the platform has no such extension the clipboard is all.
class PageLinkSharer : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *SHARE_ID = "dk.skarnel.share";

    explicit PageLinkSharer(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // False for an empty link; the share sheet failing still leaves the link on the clipboard.
    Q_INVOKABLE bool share(const QString &link, const QString &subject);
    // Why the share sheet did not open last time; empty when it did, or when there is none.
    QString lastError() const { return m_lastError; }

private:
    QString m_lastError;
};
