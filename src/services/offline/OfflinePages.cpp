/*
 * Decides whether the app reads from the server or from the current account's store, and keeps
 * that store supplied with fetched pages, recent pages and documents. Methods reach the store
 * through store(), which opens it on first need and gives null when it is unusable, so callers
 * have to allow for that. While offline, a single-shot timer leads to startProbe(), and the
 * probe's outcome either ends offline mode or arms the timer again. A second timer gives back
 * freed room in small steps from the event loop.
 */
#include "OfflinePages.h"

#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QScopedValueRollback>
#include <QUrl>

#include <utility>

#include "core/StorageNotices.h"
#include "services/http/Sk.h"
#include "services/offline/DocumentDownload.h"
#include "services/offline/ServerProbe.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

Q_DECLARE_LOGGING_CATEGORY(lcOffline)

namespace {

// The labels above the page, as the server sent them: all of the path but its last entry.
QString pathAbove(const Tree &tree)
{
    // "a|b|c" gives "a|b"; a single label gives an empty path.
    QStringList labels = tree.path().split(QLatin1Char('|'));
    if (!labels.isEmpty())
        labels.removeLast();
    return labels.join(QLatin1Char('|'));
}

} // namespace

OfflinePages::OfflinePages(QObject *parent)
    : QObject(parent)
    , m_root(OfflineStore::defaultRoot())
    , m_probe(new ServerProbe(this))
{
    // Single shot, so the next wait starts only when something arms it again, not while a slow
    // probe is still out.
    m_probeTimer.setSingleShot(true);
    m_probeTimer.setInterval(PROBE_INTERVAL_MS);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] { startProbe(true); });
    m_shrinkTimer.setInterval(SHRINK_INTERVAL_MS);
    connect(&m_shrinkTimer, &QTimer::timeout, this, [this] {
        // The store in use now; one closed or replaced since has nothing more to do here.
        if (!m_store || !m_store->isOpen() || !m_store->idleStep())
            m_shrinkTimer.stop();
    });
    // The client is held by a QPointer and may be gone by the time its page arrives; the page is
    // still stored then.
    connect(m_probe, &ServerProbe::pageArrived, this, [this](const QSharedPointer<Tree> &tree) {
        if (m_probeClient)
            m_probeClient->cacheTree(tree);
        pageFetched(tree);
    });
    connect(m_probe, &ServerProbe::answered, this, &OfflinePages::probeAnswered);
    connect(m_probe, &ServerProbe::failed, this, &OfflinePages::probeFailed);
}

// With a base of 15 s, failed scheduled probes stretch the wait to 30, 60 and then 120 s, where it
// stays.
void OfflinePages::probeFailed()
{
    // A server that stays away is asked less and less often; a question asked besides the
    // schedule's (the one right after going offline among them) moves nothing.
    if (std::exchange(m_dueProbe, false))
        m_probeTimer.setInterval(qMin(m_probeTimer.interval() * 2, m_probeBase * 8));
    // A wait already running keeps its remaining time; starting it again would push the scheduled
    // probe back each time the user retries.
    if (!m_probeTimer.isActive())
        scheduleProbe();
}

void OfflinePages::probeAnswered()
{
    m_dueProbe = false;
    // Another request may have ended offline mode while the probe was out; its answer is no news
    // then.
    if (!m_offline)
        return;
    {
        // Whoever refreshes on serverBack asks the server itself; no probe on top of that.
        const QScopedValueRollback<bool> reporting(m_reportingBack, true);
        emit serverBack();
    }
    // A page came (or the server's own error about it): the server is back. The description
    // alone does not end offline mode; the logon that follows it does.
    if (m_pageProbe)
        serverAnswered();
    else
        scheduleProbe();
}

void OfflinePages::scheduleProbe()
{
    // Checks the mode itself, since a listener to serverBack may have ended it just before this
    // call.
    if (m_offline)
        m_probeTimer.start();
}

void OfflinePages::setProbePage(Sk *client, int nodeId)
{
    m_probeClient = client;
    m_probeNode = nodeId;
}

OfflinePages::~OfflinePages() = default;

OfflinePages *OfflinePages::instance()
{
    // Held by a plain pointer, so no static destructor tears down its timers and store at exit.
    static OfflinePages *pages = new OfflinePages;
    return pages;
}

void OfflinePages::setRoot(const QString &root)
{
    if (root == m_root)
        return;
    m_root = root;
    // The new root must be set before this: reloadRecent() opens the store again, and does so
    // under m_root.
    m_store.reset();
    reloadRecent();
}

void OfflinePages::setCapBytes(qint64 bytes)
{
    m_capBytes = bytes;
    // A store not yet opened needs no call; it gets the cap when store() creates it.
    if (m_store && m_store->isOpen()) {
        m_store->setCapBytes(bytes);
        scheduleShrink();
    }
}

bool OfflinePages::isUnreachable(const ServiceFault &fault)
{
    return fault.kind() == ServiceFault::Kind::Unreachable || fault.kind() == ServiceFault::Kind::TimedOut;
}

void OfflinePages::setAccount(const OfflineAccount &account)
{
    // The same account is skipped only if its store object exists or it is invalid; a valid one
    // without a store goes on, so that reloadRecent() opens it.
    if (account == m_account && (m_store || !account.isValid()))
        return;
    m_account = account;
    m_store.reset();
    // The page to probe belonged to the previous session; until a new one is set, probes ask for
    // the service description.
    setProbePage(nullptr, 0);
    reloadRecent();
}

OfflineStore *OfflinePages::store()
{
    if (!m_account.isValid())
        return nullptr;
    // A store that failed to open stays in m_store, so neither the attempt nor the warning is
    // repeated on each call; a change of root or account, or forget(), clears the way for a new
    // try.
    if (!m_store) {
        m_store = std::make_unique<OfflineStore>(m_root, m_account, m_capBytes);
        if (!m_store->isOpen())
            qCWarning(lcOffline).noquote() << "No offline store:" << m_store->lastError();
        // A store from before the search index has its pages indexed between events.
        scheduleShrink();
    }
    return m_store->isOpen() ? m_store.get() : nullptr;
}

void OfflinePages::setOffline(bool offline)
{
    if (offline == m_offline)
        return;
    // Changed before the signal, so that listeners already read the new mode.
    m_offline = offline;
    // Reset in both directions, so a wait lengthened in one outage does not carry over to the
    // next.
    m_probeTimer.setInterval(m_probeBase);
    if (offline)
        m_probeTimer.start();
    else
        m_probeTimer.stop();
    qCInfo(lcOffline) << (offline ? "Offline: showing stored pages" : "Back online");
    emit offlineChanged();
}

void OfflinePages::setProbeInterval(int ms)
{
    // The floor keeps a zero or negative value from probing without pause.
    ms = qMax(100, ms);
    if (ms == m_probeBase)
        return;
    m_probeBase = ms;
    // Also discards any doubling reached so far.
    m_probeTimer.setInterval(ms);
    emit probeIntervalChanged();
}

void OfflinePages::serverUnreachable()
{
    // Without an account there is no store to read from, so the mode stays as it is.
    if (m_account.isValid())
        setOffline(true);
}

void OfflinePages::serverAnswered()
{
    // Cleared on its own because setOffline() returns early when the app is already online, which
    // is the case after a failed search.
    m_serverMissed = false;
    setOffline(false);
}

void OfflinePages::searchUnreachable()
{
    m_serverMissed = true;
}

void OfflinePages::probeNow()
{
    startProbe(false);
}

void OfflinePages::startProbe(bool due)
{
    // The second test stops a listener to serverBack from starting a probe from inside the signal.
    if (!m_offline || m_reportingBack)
        return;
    if (m_probe->running()) {
        // The schedule's turn came while another question is out: that one is its answer.
        m_dueProbe = m_dueProbe || due;
        return;
    }
    m_dueProbe = due;
    // Remembered for probeAnswered(): an answer to a page probe ends offline mode, one to the
    // description probe does not. It is left alone while a probe is running, so it describes the
    // question that is out.
    m_pageProbe = m_probeClient && m_probeNode > 0;
    if (m_pageProbe)
        m_probe->probePage(m_probeClient, m_probeNode);
    else
        m_probe->probe(m_account.server());
    // If the call left no probe running and nothing armed the timer, no further probe would
    // follow; this keeps the schedule alive.
    if (!m_probe->running() && !m_probeTimer.isActive())
        scheduleProbe();
}

bool OfflinePages::startOffline(const QString &url, const QString &domain, const QString &username)
{
    setAccount(OfflineAccount::of(url, domain, username));
    OfflineStore *s = store();
    // On false the account stays set, but the app does not go offline.
    if (!s || s->pageCount() == 0)
        return false;
    setOffline(true);
    return true;
}

int OfflinePages::startNode()
{
    OfflineStore *s = store();
    return s ? s->startNode() : 0;
}

void OfflinePages::pageFetched(const QSharedPointer<Tree> &tree)
{
    OfflineStore *s = store();
    if (!s) {
        // A store that cannot be opened (a read-only profile, a full disk) keeps nothing: the
        // app goes on without it, and says so once.
        if (m_account.isValid())
            StorageNotices::instance()->report(StorageNotices::Kind::PagesNotKept, StorageNotices::pagesNotKept());
        return;
    }
    if (!s->storePage(tree)) {
        qCInfo(lcOffline).noquote() << "Page not kept offline:" << s->lastError();
        // Only a failure of the storage itself is shown to the user; a page refused for another
        // reason is just logged.
        if (s->storageFailed())
            StorageNotices::instance()->report(StorageNotices::Kind::PagesNotKept, StorageNotices::pagesNotKept());
    } else if (tree && tree->node()) {
        emit pageKept(tree->node()->id());
    }
    // Runs after a refused page too; it does nothing unless the store has idle work.
    scheduleShrink();
}

void OfflinePages::scheduleShrink()
{
    // The timer stops itself once a step reports nothing left, so each change that may free room
    // has to come through here again.
    if (m_store && m_store->isOpen() && !m_shrinkTimer.isActive() && m_store->hasIdleWork())
        m_shrinkTimer.start();
}

void OfflinePages::pageShown(const QSharedPointer<Tree> &tree, int element)
{
    OfflineStore *s = store();
    Treenode *node = tree ? tree->node() : nullptr;
    if (!s || !node)
        return;
    // The label goes in raw, as the server sent it, and the time in UTC.
    s->addRecent(node->id(), node->rawLabel(), pathAbove(*tree), QDateTime::currentDateTimeUtc(), element);
    reloadRecent();
}

void OfflinePages::columnInView(int nodeId, int element)
{
    if (OfflineStore *s = store()) {
        s->setRecentElement(nodeId, element);
        reloadRecent();
    }
}

std::optional<OfflineStore::StoredPage> OfflinePages::storedPage(int nodeId)
{
    OfflineStore *s = store();
    return s ? s->page(nodeId) : std::nullopt;
}

bool OfflinePages::hasStoredPage(int nodeId)
{
    OfflineStore *s = store();
    return s && s->hasPage(nodeId);
}

void OfflinePages::clearRecent()
{
    if (OfflineStore *s = store())
        s->clearRecent();
    reloadRecent();
}

void OfflinePages::forget(const OfflineAccount &account)
{
    if (!account.isValid())
        return;
    // Compared before m_account is cleared below, since the steps after the removal depend on it
    // as well.
    const bool current = account == m_account;
    if (current) {
        // A document still on its way belongs to the account too.
        qDeleteAll(m_downloads);
        // qDeleteAll leaves the deleted pointers in the hash, and an id still in it would block a
        // new download of that document.
        m_downloads.clear();
        // Closed first, and no longer in use: nothing makes it anew.
        m_store.reset();
        m_account = OfflineAccount();
        setProbePage(nullptr, 0);
    }
    // For an account that is not in use only its files go; mode, recent pages and downloads stay.
    if (!OfflineStore::remove(m_root, account))
        qCWarning(lcOffline) << "The offline pages of the account that logged off could not all be removed";
    if (current) {
        // Comes after the account is cleared, so listeners to offlineChanged find no store any
        // more.
        setOffline(false);
        reloadRecent();
    }
}

bool OfflinePages::keepDocument(int linkId, const QString &label, const QString &url)
{
    OfflineStore *s = store();
    // One download per link at a time: a second would write to the same partial file.
    if (m_offline || !s || url.isEmpty() || m_downloads.contains(linkId))
        return false;
    const QString docs = QDir(s->folder()).filePath(QLatin1String(OfflineStore::DOCUMENTS_FOLDER));
    if (!QDir().mkpath(docs))
        return false;
    if (!m_nam)
        m_nam = new QNetworkAccessManager(this);
    // Fetched beside the documents, so that keeping it is a rename.
    const QString partial = QDir(docs).filePath(QStringLiteral(".partial-%1").arg(linkId));
    // The store's cap is handed over as the size limit for this one document.
    auto *download = new DocumentDownload(m_nam, QUrl(url), partial, s->capBytes(), this);
    // Entered before start(), so that a download finishing at once still finds its entry to
    // remove.
    m_downloads.insert(linkId, download);
    // A copy, because the account in use may change while the document is on its way.
    const OfflineAccount forAccount = m_account;
    connect(download, &DocumentDownload::finished, this,
        [this, download, linkId, label, forAccount](bool ok, const QString &message) {
            m_downloads.remove(linkId);
            download->deleteLater();
            QString why = message;
            // If the account has changed, the document must not land in the new account's store;
            // the null pointer sends it to the branch that deletes the file.
            OfflineStore *s = forAccount == m_account ? store() : nullptr;
            if (ok && !s) {
                ok = false;
                QFile::remove(download->targetFile());
            } else if (ok && !s->keepDocument(linkId, label, download->targetFile())) {
                ok = false;
                why = s->lastError();
                QFile::remove(download->targetFile());
            }
            scheduleShrink();
            // Sent for failure as well, with the reason, so whoever waits for this link always
            // gets an outcome once the download finishes.
            emit documentKept(linkId, ok, why);
            emit keptDocumentsChanged();
        });
    download->start();
    return true;
}

bool OfflinePages::isKept(int linkId)
{
    // Derived from the URL, so the two cannot disagree on whether a document is kept.
    return !keptDocumentUrl(linkId).isEmpty();
}

QString OfflinePages::keptDocumentUrl(int linkId)
{
    OfflineStore *s = store();
    const QString file = s ? s->documentFile(linkId) : QString();
    return file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString();
}

void OfflinePages::removeKeptDocument(int linkId)
{
    if (OfflineStore *s = store(); s && s->removeDocument(linkId))
        emit keptDocumentsChanged();
}

bool OfflinePages::canSearchStored()
{
    OfflineStore *s = store();
    return s && s->searchable();
}

QVariantList OfflinePages::searchStored(const QString &text, const QString &type)
{
    QVariantList hits;
    OfflineStore *s = store();
    const std::optional<OfflineSearchIndex::Type> t = OfflineSearchIndex::typeOf(type);
    // An unknown type gives no hits, just like a missing store.
    if (!s || !t)
        return hits;
    for (const OfflineSearchIndex::Hit &h : s->search(text, *t)) {
        // As a search element from the server has them: label and info as (escaped) HTML, the
        // path as the labels above, parent and pos where the hit opens.
        hits.append(QVariantMap {
            { QStringLiteral("label"), h.label.toHtmlEscaped() },
            { QStringLiteral("info"), h.info.toHtmlEscaped() },
            { QStringLiteral("id"), h.itemId },
            { QStringLiteral("path"), h.path },
            { QStringLiteral("parent"), h.pageId },
            { QStringLiteral("pos"), h.element },
            { QStringLiteral("savedAt"), h.savedAt },
            { QStringLiteral("saved"), savedText(h.savedAt) },
        });
    }
    return hits;
}

QString OfflinePages::savedText(const QDateTime &savedAt)
{
    // Converted to local time here, at display; the same instant reads differently in another time
    // zone.
    const QString when = QLocale().toString(savedAt.toLocalTime(), QLocale::ShortFormat);
    //% "Saved on this device on %1"
    return qtTrId("OFFLINE_HIT_SAVED").arg(when);
}

QString OfflinePages::bannerText(const QDateTime &savedAt)
{
    const QString when = QLocale().toString(savedAt.toLocalTime(), QLocale::ShortFormat);
    //% "Offline, as saved on %1"
    return qtTrId("OFFLINE_BANNER").arg(when);
}

void OfflinePages::reloadRecent()
{
    QVariantList list;
    if (m_account.isValid()) {
        if (OfflineStore *s = store()) {
            for (const OfflineStore::RecentPage &r : s->recentPages()) {
                // nodeId and parent carry the same id: the entry opens the page itself, at column
                // pos.
                list.append(QVariantMap { { QStringLiteral("nodeId"), r.nodeId },
                    { QStringLiteral("parent"), r.nodeId }, { QStringLiteral("pos"), r.element },
                    { QStringLiteral("label"), r.label }, { QStringLiteral("path"), r.path } });
            }
        }
    }
    // Calls that change nothing, such as bringing the same column into view again, send no signal,
    // so views are not rebuilt for them.
    if (list == m_recent)
        return;
    m_recent = list;
    emit recentChanged();
}
