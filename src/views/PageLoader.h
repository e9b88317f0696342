#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "services/http/CallResponder.h"
#include "services/valueObjects/Tree.h"

class Sk;

// Brings a page view its page and says, in one status, where the page stands: from the page-tree
// cache, from the server (a failed request retried three times, unless a retry would only meet the
// same limit again), or, when the server cannot be reached, from the offline store. The message
// the page view shows is the status's own.
class PageLoader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A page view's loader comes with its PageViewController")
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // Why there is no page here: empty unless the status is Failed, NotStored, NoSession or NoContent.
    Q_PROPERTY(QString message READ message NOTIFY statusChanged)
    // ShownFromStore: "Offline, as saved on <date, time>"; empty otherwise.
    Q_PROPERTY(QString offlineBanner READ offlineBanner NOTIFY statusChanged)
    Q_PROPERTY(int errorCount READ errorCount NOTIFY errorCountChanged)
    // The node of the outstanding request, for its retries; 0 once a page came.
    Q_PROPERTY(int lastId READ lastId NOTIFY lastIdChanged)
    Q_PROPERTY(CallResponder *getTree READ responder CONSTANT)

public:
    enum Status {
        Idle, // nothing asked yet, or nothing to ask for (no start node)
        Loading, // the server is asked (retries included), with no stored copy on the screen
        Shown, // the page came from the server or from the page-tree cache
        ShownFromStore, // the stored copy, because the server cannot be reached (asked again behind it)
        Failed, // the server did not give the page; Retry asks again
        NotStored, // the server cannot be reached and the page is not stored; Retry asks again
        NoSession, // nobody is logged on; the page cannot be fetched
        NoContent, // the page came but has nothing to show and nowhere to lead
    };
    Q_ENUM(Status)
    enum class Source { Cache, Server, Store };

    static constexpr int MAX_RETRIES = 3;

    explicit PageLoader(QObject *parent = nullptr);

    Status status() const { return m_status; }
    QString message() const;
    QString offlineBanner() const;
    QDateTime savedAt() const { return m_status == ShownFromStore ? m_savedAt : QDateTime(); }
    int errorCount() const { return m_errorCount; }
    int lastId() const { return m_lastId; }
    CallResponder *responder() const { return m_responder; }
    QSharedPointer<Tree> tree() const { return m_tree; }
    // The shown page's node identifier; -1 while no page has arrived.
    int currentPage() const;
    bool isActive() const { return m_active; }

    // Brings the page of node id (never 0 but when there is no start node).
    void load(int id);
    // Asks the server again for a page that failed or is not stored (without a session: asks
    // whether the server answers, so that the login screen can log on).
    Q_INVOKABLE void retry();
    // The server answers again: a stored page shown here is fetched afresh, behind itself.
    void refreshStoredPage();
    // The page came and shows nothing (why says why): the status becomes NoContent.
    void showNoContent(const QString &why);
    // The view has left its stack: a reply still on its way is dropped, and nothing more happens.
    void stop();

signals:
    void statusChanged();
    void errorCountChanged();
    void lastIdChanged();
    // A page is there to be shown (the status says Shown or ShownFromStore already).
    void arrived(const QSharedPointer<Tree> &tree, PageLoader::Source source);

private:
    void setStatus(Status status);
    void setErrorCount(int count);
    void setLastId(int id);
    void show(const QSharedPointer<Tree> &tree, Source source, const QDateTime &savedAt = QDateTime());
    bool showStoredPage(int id);
    void showNotStored(int id);
    void fetchAgain(bool behindStoredCopy);
    void requestTree(int id);
    void dropRequest();
    // The request is over without a page: back to what the screen shows.
    void settle();
    void onResult(const QVariant &result);
    void onFault(const ServiceFault &fault);

    Status m_status = Idle;
    QSharedPointer<Tree> m_tree;
    QDateTime m_savedAt;
    // Failed: the cause; NoContent: the whole message.
    QString m_detail;
    int m_errorCount = 0;
    int m_lastId = 0;
    CallResponder *m_responder = nullptr;
    // The client the page was asked of: retries go to it, never to the next logon's.
    QPointer<QObject> m_client;
    bool m_behindStoredCopy = false;
    bool m_active = true;
};
