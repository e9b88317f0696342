#pragma once

#include "DemoContent.h"
#include "DemoSessions.h"
#include "SoapFault.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

struct RecordedMail
{
    QString to;
    QString subject;
    QString body;
    QString from;
    QDateTime received;
};

// The nineteen operations over one content. Results are values for SoapReplyWriter (records as
// QVariantMap, lists as QVariantList). Per-user operations (addFavorite, deleteFavorite) need the
// caller's live session; the others answer anyone, as the documentation servers do.
class DemoService
{
public:
    struct Call
    {
        QString operation;
        QVariantList arguments; // decoded by the WSDL's input parts: int, bool, QString or QStringList
        QString sessionId; // from the caller's session cookie, may be empty
        QString baseUrl;
        QString newSessionId; // out: set by a successful logon
    };

    DemoService(DemoContent content, qint64 sessionIdleMs);

    QVariant call(Call &call, std::optional<SoapFault> *fault);

    // A logon in two steps, so that its password check can run elsewhere: the stored form to
    // check the password against (a dummy one for an unknown user, so that the answer takes as
    // long), then the answer once the check is done.
    struct LogonCheck
    {
        int userId = 0; // 0: no such user
        QString storedHash;
    };
    LogonCheck logonCheck(const QString &domain, const QString &username) const;
    QVariant logonResult(const LogonCheck &check, bool passwordMatches, Call &call);
    void recordFault(const QString &operation, const SoapFault &fault);

    const DemoContent &content() const { return m_content; }
    DemoSessions &sessions() { return m_sessions; }
    QList<RecordedMail> sentMails() const { return m_mails; }
    // The user whose session this is, or nullptr.
    const DemoContent::User *sessionUser(const QString &sessionId);

private:
    QVariant tree(int nodeId, bool recursive, const QString &baseUrl, std::optional<SoapFault> *fault);
    QVariant search(const QString &text, const QString &type, int maxResults) const;

    QVariantMap owner(int id) const;
    QVariantMap link(const DemoContent::Link &l, const QString &baseUrl) const;
    QVariantMap bullet(const DemoContent::Bullet &b, const QString &baseUrl) const;
    QVariantMap treenode(const DemoContent::Node &n, int childLevels, const QString &baseUrl) const;
    QVariantMap user(const DemoContent::User &u) const;
    QVariantMap settings(const DemoContent::User &u) const;
    QVariant searchElement(int id) const;
    QVariantMap department(const DemoContent::Department &d, int depth) const;
    QVariantMap treepage(const DemoContent::Node &n, int depth) const;
    QVariantMap permissions(const DemoContent::Node &n) const;
    const DemoContent::Node *elementNode(int id, const DemoContent::Bullet **bullet) const;

    DemoContent m_content;
    DemoSessions m_sessions;
    struct PlainText
    {
        QString label;
        QString info;
    };
    QHash<int, PlainText> m_plain; // node or bullet id -> searchable text, made once
    QHash<int, QList<int>> m_favorites; // user id -> node or bullet ids
    QMap<int, int> m_visits; // node id -> count
    QList<RecordedMail> m_mails;
    struct LastFault
    {
        QString message;
        int code = 0;
        QString type;
        QString operation;
    };
    std::optional<LastFault> m_lastFault;
};
