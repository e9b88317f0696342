#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "preferences/LaunchLink.h"

// A launch link that arrived while a session was open and waits for its end: nothing of the
// session changes under it. A link brings no password, so the one the user types while it waits
// is kept for the logon that uses it. While a link waits, a notice says for whom and where.
class LaunchLinkInbox : public QObject
{
    Q_OBJECT
public:
    // What the logon that uses a waiting link takes.
    struct Waiting
    {
        LaunchLink link;
        // Typed since the link came; none when nothing was.
        std::optional<QString> password;
    };

    using QObject::QObject;

    // The link waits; one that waited before is replaced, and so is what was typed for it.
    void stage(const LaunchLink &link);
    bool hasLink() const { return m_waiting.has_value(); }
    // The waiting link's server, for checking it before a logon uses it.
    QString base() const { return m_waiting ? m_waiting->link.base() : QString(); }
    // The user typed a password; it is the link's while one waits.
    void passwordTyped(const QString &password);
    // Hands the waiting link over, and the notice goes. None when no link waits.
    std::optional<Waiting> take();

    // "A link for user on host arrived and will be used at the next log on"; empty when none waits
    // or the user dismissed it.
    QString notice() const { return m_notice; }
    void dismissNotice() { setNotice(QString()); }

signals:
    void noticeChanged();

private:
    void setNotice(const QString &notice);

    std::optional<Waiting> m_waiting;
    QString m_notice;
};
