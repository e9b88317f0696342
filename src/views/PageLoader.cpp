#include "PageLoader.h"

#include <QLoggingCategory>

#include "preferences/Preferences.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/Treenode.h"
#include "ui/FaultText.h"

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcPage)

namespace {

// A retry would only meet the same limit again: a reply too large or too slow, or redirected. A
// call that timed out has covered the screen for a whole timeout already; three more would keep
// it covered for minutes.
bool worthRetrying(const ServiceFault &fault)
{
    switch (fault.kind()) {
    case ServiceFault::Kind::TimedOut:
    case ServiceFault::Kind::Refused:
    case ServiceFault::Kind::Redirect:
    // The user stopped waiting: asking again would keep the screen covered.
    case ServiceFault::Kind::Cancelled:
        return false;
    default:
        return true;
    }
}

} // namespace

PageLoader::PageLoader(QObject *parent)
    : QObject(parent)
    , m_responder(new CallResponder(this))
{
    connect(
        m_responder, &CallResponder::result, this, [this](const QVariant &) { onResult(m_responder->lastResult()); });
    connect(m_responder, &CallResponder::fault, this, &PageLoader::onFault);
}

QString PageLoader::message() const
{
    switch (m_status) {
    case Failed:
        //% "This page could not be loaded."
        return qtTrId("PAGE_FAILED") + QLatin1Char('\n') + m_detail;
    case NotStored:
        //% "This page is not stored for reading offline. It needs the server, which cannot be reached."
        return qtTrId("OFFLINE_NOT_STORED");
    case NoSession:
        //% "Nobody is logged on. Log on to see this page."
        return qtTrId("PAGE_NO_SESSION");
    case NoContent:
        return m_detail;
    default:
        return QString();
    }
}

QString PageLoader::offlineBanner() const
{
    return m_status == ShownFromStore ? OfflinePages::bannerText(m_savedAt) : QString();
}

int PageLoader::currentPage() const
{
    Treenode *node = m_tree ? m_tree->node() : nullptr;
    return node ? node->id() : -1;
}

void PageLoader::load(int id)
{
    if (!m_active)
        return;
    Preferences *prefs = Preferences::instance();
    Sk *sk = prefs->sk();
    m_client = sk;
    OfflinePages *offline = OfflinePages::instance();
    if (!offline->offline() && !prefs->sessionLive()) {
        // Nobody is logged on (a refused logon, a log-off): nothing can be fetched, and a page
        // of the last session kept in memory is not shown either. The page tab says so here.
        qCInfo(lcPage) << "No page to fetch for node" << id << "(not logged on)";
        setLastId(id);
        setStatus(NoSession);
        return;
    }
    if (id == 0) {
        // No start node: there is no page.
        qCInfo(lcPage) << "No page to fetch for node 0";
        return;
    }
    if (!sk) {
        // Read offline without a session (the server of the saved record could not be reached).
        if (offline->offline() && !showStoredPage(id))
            showNotStored(id);
        if (!offline->offline())
            qCInfo(lcPage) << "No page to fetch for node" << id << "(not logged on)";
        return;
    }
    // Offline, a stored page shows at once, with the date it was saved, also one still held in
    // memory: the user must see that it may be out of date. The server is asked in the background
    // whether it answers again.
    if (offline->offline() && showStoredPage(id)) {
        offline->setProbePage(prefs->sessionLive() ? sk : nullptr, id);
        offline->probeNow();
        return;
    }
    // Since the server was last found unreachable, a page held in memory is asked for again.
    if (QSharedPointer<Tree> cached = offline->serverMissed() ? nullptr : sk->getCachedTree(id)) {
        show(cached, Source::Cache);
        return;
    }
    // A new request starts its retries afresh.
    m_behindStoredCopy = false;
    setErrorCount(0);
    setLastId(id);
    requestTree(id);
}

void PageLoader::retry()
{
    // Only what failed is asked again: without a session nothing may be asked at all.
    if (m_status == Failed || m_status == NotStored)
        fetchAgain(false);
}

void PageLoader::refreshStoredPage()
{
    if (!m_active || (m_status != ShownFromStore && m_status != NotStored))
        return;
    // The probe that found the server back may have brought this very page.
    const int id = m_lastId ? m_lastId : currentPage();
    Sk *sk = Preferences::instance()->sk();
    if (QSharedPointer<Tree> fresh = sk && id > 0 ? sk->getCachedTree(id) : nullptr) {
        setLastId(0);
        show(fresh, Source::Cache);
        return;
    }
    // A stored copy on the screen stays readable while its fresh copy comes, however slowly.
    fetchAgain(m_status == ShownFromStore);
}

void PageLoader::showNoContent(const QString &why)
{
    const bool same = m_status == NoContent;
    m_detail = why;
    setStatus(NoContent);
    // The same status with another reason is a new message.
    if (same)
        emit statusChanged();
}

void PageLoader::stop()
{
    if (!m_active)
        return;
    m_active = false;
    dropRequest();
    settle();
}

void PageLoader::fetchAgain(bool behindStoredCopy)
{
    if (!m_active)
        return;
    const int id = m_lastId ? m_lastId : currentPage();
    Sk *sk = Preferences::instance()->sk();
    if (!sk || id <= 0) {
        OfflinePages::instance()->probeNow();
        return;
    }
    m_client = sk;
    m_behindStoredCopy = behindStoredCopy;
    setErrorCount(0);
    setLastId(id);
    requestTree(id);
}

void PageLoader::requestTree(int id)
{
    // Retries go to the client the page was first asked of; a new logon's client is not this page's.
    dropRequest();
    auto *sk = qobject_cast<Sk *>(m_client.data());
    if (!sk || sk != Preferences::instance()->sk()) {
        settle();
        return;
    }
    m_responder->setToken(m_behindStoredCopy ? sk->getTreeInBackground(id) : sk->getTree(id, true));
    if (!m_behindStoredCopy)
        setStatus(Loading);
}

void PageLoader::dropRequest()
{
    // A request whose answer would be thrown away must not keep the screen covered until it comes.
    if (AsyncToken *token = m_responder->token()) {
        if (auto *sk = qobject_cast<Sk *>(token->parent()))
            sk->abandon(token);
    }
    m_responder->setToken(nullptr);
}

void PageLoader::settle()
{
    if (m_status != Loading)
        return;
    // A page from before stays (the view was given another node); otherwise there is nothing.
    setStatus(!m_tree ? Idle : m_savedAt.isValid() ? ShownFromStore : Shown);
}

void PageLoader::onResult(const QVariant &result)
{
    if (!m_active)
        return;
    setErrorCount(0);
    const int asked = m_lastId;
    setLastId(0);
    QSharedPointer<Tree> tree = result.value<QSharedPointer<Tree>>();
    if (!tree)
        tree = qSharedPointerObjectCast<Tree>(result.value<RecordRef>());
    if (!tree) {
        settle();
        return;
    }
    // An answer, whatever it holds: the server can be reached.
    OfflinePages::instance()->serverAnswered();
    if (!tree->node()) {
        // A page without its node has nothing to show and nowhere to lead: asking again would
        // only bring the same. Nothing is recorded or saved.
        qCWarning(lcPage) << "The reply for page" << asked << "holds no node";
        //% "The server sent this page without its content."
        showNoContent(qtTrId("PAGE_NO_NODE"));
        return;
    }
    show(tree, Source::Server);
}

void PageLoader::onFault(const ServiceFault &fault)
{
    if (!m_active)
        return;
    if (m_errorCount < MAX_RETRIES && worthRetrying(fault)) {
        setErrorCount(m_errorCount + 1);
        requestTree(m_lastId);
        return;
    }
    if (!OfflinePages::isUnreachable(fault)) {
        // An empty page would leave the user guessing; a page already showing (a stored copy)
        // stays.
        if (m_tree) {
            settle();
            return;
        }
        qCInfo(lcPage).noquote() << "Page" << m_lastId << "could not be loaded:" << fault.message();
        m_detail = FaultText::cause(fault);
        setStatus(Failed);
        return;
    }
    // The server cannot be reached: the stored copy, or a word that there is none.
    OfflinePages *offline = OfflinePages::instance();
    offline->setProbePage(
        Preferences::instance()->sessionLive() ? qobject_cast<Sk *>(m_client.data()) : nullptr, m_lastId);
    offline->serverUnreachable();
    if (m_savedAt.isValid() && currentPage() == m_lastId) {
        settle();
        return; // the stored copy is showing already
    }
    if (!offline->offline() || !showStoredPage(m_lastId))
        showNotStored(m_lastId);
}

void PageLoader::show(const QSharedPointer<Tree> &tree, Source source, const QDateTime &savedAt)
{
    const Status next = source == Source::Store ? ShownFromStore : Shown;
    // Another stored copy is a new banner (it says when the copy was saved).
    const bool changed = next != m_status || savedAt != m_savedAt;
    m_tree = tree;
    m_savedAt = savedAt;
    m_status = next;
    if (changed)
        emit statusChanged();
    emit arrived(tree, source);
}

bool PageLoader::showStoredPage(int id)
{
    std::optional<OfflineStore::StoredPage> stored = OfflinePages::instance()->storedPage(id);
    if (!stored)
        return false;
    show(stored->tree, Source::Store, stored->savedAt);
    return true;
}

void PageLoader::showNotStored(int id)
{
    setLastId(id);
    setStatus(NotStored);
}

void PageLoader::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void PageLoader::setErrorCount(int count)
{
    if (count == m_errorCount)
        return;
    m_errorCount = count;
    emit errorCountChanged();
}

void PageLoader::setLastId(int id)
{
    if (id == m_lastId)
        return;
    m_lastId = id;
    emit lastIdChanged();
}
