#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QVariantList>

#include <memory>
#include <optional>

#include "services/http/ServiceFault.h"
#include "services/offline/OfflineAccount.h"
#include "services/offline/OfflineStore.h"

class DocumentDownload;
class QNetworkAccessManager;
class ServerProbe;
class Sk;
class Tree;

// Reading without the network, for the whole app: whose offline store is in use (the live
// session's account, or at an offline start the saved record's), whether the app is offline, and
// the recent pages. The page view keeps every page it fetched here and shows stored pages while
// offline; the login screen starts offline when the server of a saved record cannot be reached.
//
// Offline means the server could not be reached (no connection, no answer in time); a refused
// logon or an error the server answers with is not. While offline the server is asked again now
// and then, one probe at a time and without the busy blocker, so that the stored pages stay in
// reach however long the server takes: with a session, for the page in front (setProbePage),
// whose answer is kept and ends offline mode; without one, for its service description.
// serverBack() says it answers; the first real answer (serverAnswered) ends offline mode.
class OfflinePages : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    // The newest recent pages first, each {nodeId, parent, pos, label, path} with label and path as
    // the server sent them (the path: the labels above the page, joined by "|") and pos the column
    // that was in view when the user was last there.
    Q_PROPERTY(QVariantList recent READ recent NOTIFY recentChanged)
    // How long after going offline the server is asked again; each probe it does not answer
    // doubles the wait before the next, up to eight times this.
    Q_PROPERTY(int probeInterval READ probeInterval WRITE setProbeInterval NOTIFY probeIntervalChanged)

public:
    static constexpr int PROBE_INTERVAL_MS = 15 * 1000;
    // Between two steps that give back the room of evicted pages: the screen goes on meanwhile.
    static constexpr int SHRINK_INTERVAL_MS = 10;

    static OfflinePages *instance();
    ~OfflinePages() override;

    // Where the stores are kept (the app's cache folder unless set, for tests).
    void setRoot(const QString &root);
    QString root() const { return m_root; }
    // The bytes each account's store may take (OfflineStore::DEFAULT_CAP_BYTES unless set).
    void setCapBytes(qint64 bytes);
    qint64 capBytes() const { return m_capBytes; }

    // No connection, or no answer in time: what makes the app read offline.
    Q_INVOKABLE static bool isUnreachable(const ServiceFault &fault);

    // Whose store is in use; an invalid account closes it.
    void setAccount(const OfflineAccount &account);
    OfflineAccount account() const { return m_account; }
    // Null without an account or when the store cannot be used.
    OfflineStore *store();

    bool offline() const { return m_offline; }
    // A request found the server unreachable: offline from now on, for the current account.
    void serverUnreachable();
    // A search found the server unreachable. The app stays online (the next search asks the
    // server), but a page held in memory is not shown as if it were fresh: it is asked for again,
    // which shows the stored copy, with its date, if the server is still gone.
    Q_INVOKABLE void searchUnreachable();
    // Since the last answer a request found the server unreachable: what memory holds may be stale.
    bool serverMissed() const { return m_serverMissed; }
    // A request was answered: back online.
    void serverAnswered();
    // Asks the server now (a Retry, a stored page put on the screen), unless a probe is under way.
    // Such a question is not one of the schedule's: its failure leaves the wait as it is, so that
    // the failure that sent the app offline and the question that follows it at once count once.
    Q_INVOKABLE void probeNow();
    // With a session, the probes ask client for this page: what the user is waiting for.
    void setProbePage(Sk *client, int nodeId);

    // The server of a saved record cannot be reached at start: its store is used, and true when
    // it holds pages to show (offline mode is on then). The start node comes from the store.
    Q_INVOKABLE bool startOffline(const QString &url, const QString &domain, const QString &username);
    int startNode();

    // A page came from the server: it is kept.
    void pageFetched(const QSharedPointer<Tree> &tree);
    // A page was shown, from wherever, with column element in view: it goes to the front of the
    // recent pages.
    void pageShown(const QSharedPointer<Tree> &tree, int element = 0);
    // The user brought column element of page nodeId into view: a recent page opens there.
    void columnInView(int nodeId, int element);
    std::optional<OfflineStore::StoredPage> storedPage(int nodeId);
    Q_INVOKABLE bool hasStoredPage(int nodeId);

    int probeInterval() const { return m_probeBase; }
    void setProbeInterval(int ms);

    QVariantList recent() const { return m_recent; }
    Q_INVOKABLE void clearRecent();

    // The account's stored pages, documents and recent pages go (log off).
    void forget(const OfflineAccount &account);

    // "Keep offline" on a document: fetches it from url (its file URL, with the session) into the
    // store; documentKept() tells how it went. False when it cannot start (offline, no store).
    Q_INVOKABLE bool keepDocument(int linkId, const QString &label, const QString &url);
    Q_INVOKABLE bool isKept(int linkId);
    // The kept copy as a file URL, or "".
    Q_INVOKABLE QString keptDocumentUrl(int linkId);
    Q_INVOKABLE void removeKeptDocument(int linkId);

    // The stored pages of the account in use can be searched (its store has the search index).
    Q_INVOKABLE bool canSearchStored();
    // The stored pages' hits for text by type ("text", "info" or "both"), most recently saved
    // first, each as the server's search elements are, {label, info, id, path, parent, pos}, and
    // when its page was saved: savedAt, and saved ("Saved on this device on <date, time>").
    Q_INVOKABLE QVariantList searchStored(const QString &text, const QString &type);
    static QString savedText(const QDateTime &savedAt);

    // "Offline, as saved on <date, time>" in the user's locale.
    static QString bannerText(const QDateTime &savedAt);

signals:
    void offlineChanged();
    void recentChanged();
    void probeIntervalChanged();
    // While offline, the server answered a probe: a request now would likely be answered too.
    // A page probe's page is in the client's cache and the store by then.
    void serverBack();
    void documentKept(int linkId, bool ok, const QString &message);
    // A page that came from the server is in the store.
    void pageKept(int nodeId);
    void keptDocumentsChanged();

private:
    explicit OfflinePages(QObject *parent = nullptr);
    void setOffline(bool offline);
    void reloadRecent();
    // The store freed room: its file gives it back in steps from the event loop.
    void scheduleShrink();
    void probeAnswered();
    void probeFailed();
    // due: the schedule's probe, whose failure doubles the wait.
    void startProbe(bool due);
    // The next probe after the wait that is due now.
    void scheduleProbe();

    QString m_root;
    qint64 m_capBytes = OfflineStore::DEFAULT_CAP_BYTES;
    OfflineAccount m_account;
    std::unique_ptr<OfflineStore> m_store;
    bool m_offline = false;
    bool m_serverMissed = false;
    QVariantList m_recent;
    ServerProbe *m_probe;
    QTimer m_probeTimer;
    QPointer<Sk> m_probeClient;
    int m_probeNode = 0;
    bool m_pageProbe = false;
    // The probe under way is (or stands for) the one the schedule made.
    bool m_dueProbe = false;
    bool m_reportingBack = false;
    QTimer m_shrinkTimer;
    int m_probeBase = PROBE_INTERVAL_MS;
    QNetworkAccessManager *m_nam = nullptr;
    QHash<int, DocumentDownload *> m_downloads;
};
