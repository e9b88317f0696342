#include "PageViewController.h"

#include <utility>

#include <QJSValue>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <cmath>
#include <limits>
#include <optional>

#include "PageLayout.h"
#include "Preferences.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Treenode.h"
#include "ui/AfterFrame.h"
#include "ui/FaultText.h"
#include "ui/Navigator.h"

Q_LOGGING_CATEGORY(lcPage, "skarnel.page", QtInfoMsg)

namespace {

// A whole number that fits a node identifier, or nothing.
std::optional<int> wholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min()
            || d > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(d);
    }
    default:
        return std::nullopt;
    }
}

// A retry would only meet the same limit again: a reply too large or too slow, or redirected. A
// call that timed out has covered the screen for a whole timeout already; three more would keep
// it covered for minutes.
bool worthRetrying(const ServiceFault &fault)
{
    switch (fault.kind()) {
    case ServiceFault::Kind::TimedOut:
    case ServiceFault::Kind::Refused:
    case ServiceFault::Kind::Redirect:
        return false;
    default:
        return true;
    }
}

} // namespace

PageViewController::PageViewController(QObject *parent)
    : QObject(parent)
    , m_responder(new CallResponder(this))
{
    connect(m_responder, &CallResponder::result, this,
        [this](const QVariant &) { getTree_resultHandler(m_responder->lastResult()); });
    connect(m_responder, &CallResponder::fault, this, &PageViewController::getTree_faultHandler);
}

PageViewController::~PageViewController() = default;

QVariantMap PageViewController::fallbackContext(int column, const QList<int> &left)
{
    QVariantList via;
    for (int id : left)
        via.append(id);
    return { { QStringLiteral("index"), 0 }, { QStringLiteral("column"), column }, { QStringLiteral("via"), via } };
}

void PageViewController::setViewData(const QVariant &data)
{
    const std::optional<int> number = wholeNumber(data);
    if (!number)
        return;
    if (const std::optional<int> current = wholeNumber(m_viewData); current && *current == *number)
        return;
    m_viewData = *number;
    emit viewDataChanged();

    if (!m_active)
        return;
    Preferences *prefs = Preferences::instance();
    const int id = *number == 0 ? prefs->startNode() : *number;
    prefs->setCurrentPage(id);

    Sk *sk = prefs->sk();
    m_client = sk;
    OfflinePages *offline = OfflinePages::instance();
    if (!offline->offline() && !prefs->sessionLive()) {
        // Nobody is logged on (a refused logon, a log-off): nothing can be fetched, and a page
        // of the last session kept in memory is not shown either. The page tab says so here.
        qCInfo(lcPage) << "No page to fetch for node" << id << "(not logged on)";
        showNoSession(id);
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
    if (QSharedPointer<Tree> cached = sk->getCachedTree(id)) {
        m_tree = cached;
        emit treeChanged();
        configurePage();
        return;
    }
    // Offline, a stored page shows at once; the server is asked in the background whether it
    // answers again.
    if (offline->offline() && showStoredPage(id)) {
        offline->setProbePage(prefs->sessionLive() ? sk : nullptr, id);
        offline->probeNow();
        return;
    }
    // A new request starts its retries afresh.
    m_behindStoredCopy = false;
    setErrorCount(0);
    setLastId(id);
    requestTree(id);
}

bool PageViewController::showStoredPage(int id)
{
    std::optional<OfflineStore::StoredPage> stored = OfflinePages::instance()->storedPage(id);
    if (!stored)
        return false;
    setNotStored(false);
    m_tree = stored->tree;
    setSavedAt(stored->savedAt);
    emit treeChanged();
    configurePage();
    return true;
}

void PageViewController::showNoSession(int id)
{
    setLastId(id);
    setNoSession(true);
    //% "Nobody is logged on. Log on to see this page."
    setMessage(qtTrId("PAGE_NO_SESSION"));
}

void PageViewController::setNoSession(bool noSession)
{
    if (noSession == m_noSession)
        return;
    m_noSession = noSession;
    emit noSessionChanged();
}

void PageViewController::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void PageViewController::setPlaceholder(const QVariant &placeholder)
{
    const QVariant plain = placeholder.metaType() == QMetaType::fromType<QJSValue>()
        ? placeholder.value<QJSValue>().toVariant()
        : placeholder;
    const QVariantMap map = plain.toMap();
    // What the page itself says wins; a placeholder only fills the wait.
    if (m_tree || map.isEmpty())
        return;
    const QString title = QLatin1Char(' ') + map.value(QStringLiteral("title")).toString();
    QList<PathElement> path;
    for (const QVariant &entry : map.value(QStringLiteral("path")).toList()) {
        if (entry.canConvert<PathElement>())
            path.append(entry.value<PathElement>());
    }
    if (title != m_processTitle) {
        m_processTitle = title;
        emit processTitleChanged();
    }
    m_breadcrumb = path;
    emit breadcrumbChanged();
}

QVariantMap PageViewController::placeholderFor(const QString &title, const QList<PathElement> &path)
{
    QVariantList entries;
    for (const PathElement &e : path)
        entries.append(QVariant::fromValue(e));
    QString plain = title;
    plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return { { QStringLiteral("title"), plain.trimmed() }, { QStringLiteral("path"), entries } };
}

QVariantMap PageViewController::placeholderHere() const
{
    return placeholderFor(m_processTitle, m_breadcrumb);
}

void PageViewController::showNotStored(int id)
{
    setLastId(id);
    setFailed(false);
    setNotStored(true);
    //% "This page is not stored for reading offline. It needs the server, which cannot be reached."
    setMessage(qtTrId("OFFLINE_NOT_STORED"));
}

void PageViewController::retry()
{
    fetchAgain(false);
}

void PageViewController::fetchAgain(bool behindStoredCopy)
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

void PageViewController::refreshStoredPage()
{
    if (!m_active || (!m_savedAt.isValid() && !m_notStored))
        return;
    // The probe that found the server back may have brought this very page.
    const int id = m_lastId ? m_lastId : currentPage();
    Sk *sk = Preferences::instance()->sk();
    if (QSharedPointer<Tree> fresh = sk && id > 0 ? sk->getCachedTree(id) : nullptr) {
        setLastId(0);
        showFetched(fresh);
        return;
    }
    // A stored copy on the screen stays readable while its fresh copy comes, however slowly.
    fetchAgain(m_savedAt.isValid());
}

QString PageViewController::offlineBanner() const
{
    return m_savedAt.isValid() ? OfflinePages::bannerText(m_savedAt) : QString();
}

void PageViewController::setSavedAt(const QDateTime &savedAt)
{
    if (savedAt == m_savedAt)
        return;
    m_savedAt = savedAt;
    emit offlineBannerChanged();
}

void PageViewController::setNotStored(bool notStored)
{
    if (notStored == m_notStored)
        return;
    m_notStored = notStored;
    emit notStoredChanged();
}

void PageViewController::showFailed(const ServiceFault &fault)
{
    qCInfo(lcPage).noquote() << "Page" << m_lastId << "could not be loaded:" << fault.message();
    setFailed(true);
    //% "This page could not be loaded."
    setMessage(qtTrId("PAGE_FAILED") + QLatin1Char('\n') + FaultText::cause(fault));
}

void PageViewController::setFailed(bool failed)
{
    if (failed == m_failed)
        return;
    m_failed = failed;
    emit failedChanged();
}

void PageViewController::setNavigationContext(const QVariant &context)
{
    QVariant value = context;
    const QVariant plain
        = context.metaType() == QMetaType::fromType<QJSValue>() ? context.value<QJSValue>().toVariant() : context;
    if (plain.typeId() == QMetaType::QVariantMap) {
        // A fallback context: the column comes by its node, the pages left come along.
        const QVariantMap map = plain.toMap();
        if (map.contains(QStringLiteral("column"))) {
            m_wantedColumn = map.value(QStringLiteral("column")).toInt();
            m_leftByFallback.clear();
            const QVariantList via = map.value(QStringLiteral("via")).toList();
            for (const QVariant &id : via)
                m_leftByFallback.append(id.toInt());
            value = map.value(QStringLiteral("index"), 0);
        }
    }
    if (value == m_navigationContext)
        return;
    m_navigationContext = value;
    emit navigationContextChanged();
}

void PageViewController::requestTree(int id)
{
    // Retries go to the client the page was first asked of; a new logon's client is not this page's.
    dropRequest();
    if (auto *sk = qobject_cast<Sk *>(m_client.data()); sk && sk == Preferences::instance()->sk()) {
        m_responder->setToken(m_behindStoredCopy ? sk->getTreeInBackground(id) : sk->getTree(id, true));
        setLoading(true);
    } else {
        setLoading(false);
    }
}

void PageViewController::dropRequest()
{
    // A request whose answer would be thrown away must not keep the screen covered until it comes.
    if (AsyncToken *token = m_responder->token()) {
        if (auto *sk = qobject_cast<Sk *>(token->parent()))
            sk->abandon(token);
    }
    m_responder->setToken(nullptr);
}

void PageViewController::leaveStack()
{
    if (!m_active)
        return;
    m_active = false;
    dropRequest();
    setLoading(false);
}

void PageViewController::stopWithMessage(const QString &message)
{
    setMessage(message);
}

void PageViewController::getTree_resultHandler(const QVariant &result)
{
    if (!m_active)
        return;
    setLoading(false);
    setErrorCount(0);
    setLastId(0);
    QSharedPointer<Tree> tree = result.value<QSharedPointer<Tree>>();
    if (!tree)
        tree = qSharedPointerObjectCast<Tree>(result.value<RecordRef>());
    if (!tree)
        return;
    // An answer, whatever it holds: the server can be reached.
    OfflinePages::instance()->serverAnswered();
    if (!tree->node()) {
        // A page without its node has nothing to show and nowhere to lead: asking again would
        // only bring the same. A fault of this page; nothing is recorded or saved.
        qCWarning(lcPage) << "The reply for page" << m_lastId << "holds no node";
        //% "The server sent this page without its content."
        stopWithMessage(qtTrId("PAGE_NO_NODE"));
        return;
    }
    QPointer<PageViewController> self(this);
    showFetched(tree);
    if (!self)
        return;
    // Weighing the page for the cache and writing it to the offline store take some 50 ms for a
    // big page: the page is drawn first. Until then a second view of it asks the server again.
    // A logon in between has a client of its own and perhaps another account's store: the page
    // is then kept nowhere.
    auto *item = qobject_cast<QQuickItem *>(parent());
    QPointer<Sk> sk = Preferences::instance()->sk();
    AfterFrame::run(item ? item->window() : nullptr, OfflinePages::instance(), [sk, tree] {
        if (!sk || sk != Preferences::instance()->sk())
            return;
        sk->cacheTree(tree);
        // Every page seen is kept for reading offline.
        OfflinePages::instance()->pageFetched(tree);
    });
}

void PageViewController::showFetched(const QSharedPointer<Tree> &tree)
{
    m_tree = tree;
    setNotStored(false);
    setFailed(false);
    setSavedAt(QDateTime());
    emit treeChanged();
    configurePage();
}

void PageViewController::getTree_faultHandler(const ServiceFault &fault)
{
    if (!m_active)
        return;
    if (m_errorCount < MAX_RETRIES && worthRetrying(fault)) {
        setErrorCount(m_errorCount + 1);
        requestTree(m_lastId);
        return;
    }
    setLoading(false);
    if (!OfflinePages::isUnreachable(fault)) {
        // An empty page would leave the user guessing; a page already showing (a stored copy)
        // stays.
        if (!m_tree)
            showFailed(fault);
        return;
    }
    // The server cannot be reached: the stored copy, or a word that there is none.
    OfflinePages *offline = OfflinePages::instance();
    offline->setProbePage(
        Preferences::instance()->sessionLive() ? qobject_cast<Sk *>(m_client.data()) : nullptr, m_lastId);
    offline->serverUnreachable();
    if (m_savedAt.isValid() && currentPage() == m_lastId)
        return; // the stored copy is showing already
    if (!offline->offline() || !showStoredPage(m_lastId))
        showNotStored(m_lastId);
}

void PageViewController::configurePage()
{
    if (!m_tree)
        return;
    Preferences *prefs = Preferences::instance();
    const PagePath path = PageLayout::parsePath(m_tree->pathids(), m_tree->path());
    if (path.title != m_processTitle) {
        m_processTitle = path.title;
        emit processTitleChanged();
    }

    resetHeadlineHeights();

    prefs->setPath(path.breadcrumb);
    m_breadcrumb = path.breadcrumb;
    emit breadcrumbChanged();

    m_tree->configure();
    setMessage(QString());

    Treenode *node = m_tree->node();
    const bool mainPage = node && node->type().toString() == QLatin1String("mainpage");
    std::optional<PageFallback> fallback;
    if (mainPage) {
        setPageState(QLatin1String(MAIN_PAGE_VIEW));
    } else {
        setPageState(QLatin1String(PROCESS_VIEW));
        RecordList *columns = node ? node->node() : nullptr;
        if (columns && columns->size() > 0) {
            if (m_wantedColumn) {
                for (int i = 0; i < columns->size(); ++i) {
                    const auto column = columns->recordAt<Treenode>(i);
                    if (column && column->id() == m_wantedColumn) {
                        setNavigationContext(i);
                        break;
                    }
                }
            }
            emit showCorrectChildRequested();
        } else {
            const int pageId = node ? node->id() : currentPage();
            const int index = node && std::isfinite(node->index()) ? int(node->index()) : 0;
            const QSet<int> left(m_leftByFallback.cbegin(), m_leftByFallback.cend());
            fallback = PageLayout::fallbackFor(path.ids, pageId, index, prefs->startNode(), left);
            if (fallback->kind != PageFallback::Stop && m_leftByFallback.size() >= MAX_FALLBACKS) {
                fallback->kind = PageFallback::Stop;
                fallback->message = PageLayout::noContentMessage();
            }
            if (fallback->kind == PageFallback::Stop) {
                qCWarning(lcPage) << "Page" << pageId << "has no columns and no page to fall back to";
                setMessage(fallback->message);
                fallback.reset();
            } else {
                QList<int> trail = m_leftByFallback;
                trail.append(pageId);
                const int column = fallback->kind == PageFallback::ShowParent ? pageId : 0;
                const QVariantMap context = fallbackContext(column, trail);
                const int id = fallback->id;
                // The parent is the last breadcrumb entry: its title and path are known.
                const QVariantMap placeholder = fallback->kind == PageFallback::ShowParent && !m_breadcrumb.isEmpty()
                    ? placeholderFor(m_breadcrumb.last().label, m_breadcrumb.mid(0, m_breadcrumb.size() - 1))
                    : QVariantMap();
                // Not inside the push or replace that made this view: the stack is still busy with it.
                QTimer::singleShot(0, this, [this, id, context, placeholder] {
                    if (m_active)
                        Navigator::instance()->showNodeWithContext(id, context, Navigator::Push, placeholder);
                });
            }
        }
    }

    // The column brought into view is the position the next start returns to.
    prefs->setActiveElement(wholeNumber(m_navigationContext).value_or(0));
    prefs->savePreferences();
    // Among the recent pages once it has stayed: a view replaced at once (the start node's, which
    // the saved position replaces) was never opened by the user.
    QTimer::singleShot(0, this, [this, tree = m_tree] {
        if (m_active && tree == m_tree)
            OfflinePages::instance()->pageShown(tree, Preferences::instance()->activeElement());
    });
}

void PageViewController::columnInView(int index)
{
    Preferences *prefs = Preferences::instance();
    if (!m_active || !m_tree || m_pageState != QLatin1String(PROCESS_VIEW) || index < 0
        || index == prefs->activeElement())
        return;
    RecordList *columns = children();
    if (!columns || index >= columns->size())
        return;
    prefs->setActiveElement(index);
    prefs->savePreferences();
    OfflinePages::instance()->columnInView(currentPage(), index);
}

void PageViewController::handleItemClick(QObject *object)
{
    auto *node = qobject_cast<Treenode *>(object);
    if (!node)
        return;
    // The new page's title and breadcrumb are known already: this page's, with this page added.
    QList<PathElement> path = m_breadcrumb;
    if (currentPage() > 0)
        path.append(PathElement(currentPage(), m_processTitle.trimmed()));
    Navigator::instance()->openChild(node->id(), placeholderFor(node->label(), path));
}

void PageViewController::selectBreadcrumb(int index)
{
    // The entries this view shows (the preferences hold those of the page configured last).
    if (index < 0 || index >= m_breadcrumb.size())
        return;
    const PathElement &entry = m_breadcrumb.at(index);
    Navigator::instance()->showNode(
        entry.id, 0, Navigator::Pop, placeholderFor(entry.label, m_breadcrumb.mid(0, index)));
}

void PageViewController::pageReload()
{
    if (Sk *sk = Preferences::instance()->sk())
        sk->resetCache();
    Elementstyle::resetCache();
    const std::optional<int> data = wholeNumber(m_viewData);
    Navigator::instance()->showNode(data.value_or(0), 0, Navigator::Reload, placeholderHere());
}

void PageViewController::resize(qreal listWidth)
{
    m_listWidth = listWidth;
    updateColumnWidth();
}

void PageViewController::setMinimumDisplayWidth(const QVariant &width)
{
    if (width == m_minimumDisplayWidth)
        return;
    m_minimumDisplayWidth = width;
    emit layoutStyleChanged();
    updateColumnWidth();
}

void PageViewController::setGap(qreal gap)
{
    if (gap == m_gap)
        return;
    m_gap = gap;
    emit layoutStyleChanged();
    updateColumnWidth();
}

void PageViewController::updateColumnWidth()
{
    const int width = PageLayout::columnWidth(m_listWidth, m_minimumDisplayWidth, m_gap);
    if (width == m_columnWidth)
        return;
    m_columnWidth = width;
    // Measured again at the new width, so that headlines shrink when the columns grow wider.
    resetHeadlineHeights();
    emit columnWidthChanged();
}

bool PageViewController::processListUpdated()
{
    if (m_pageState != QLatin1String(PROCESS_VIEW))
        return false;
    if (m_maxProcessChildHeight <= m_oldMaxProcessChildHeight)
        return false;
    m_oldMaxProcessChildHeight = m_maxProcessChildHeight;
    emit oldMaxProcessChildHeightChanged();
    return true;
}

void PageViewController::raiseMaxProcessChildHeight(double height)
{
    if (!(height > m_maxProcessChildHeight))
        return;
    m_maxProcessChildHeight = height;
    emit maxProcessChildHeightChanged();
    if (processListUpdated())
        emit relayoutRequested();
}

void PageViewController::resetHeadlineHeights()
{
    if (m_maxProcessChildHeight != 0) {
        m_maxProcessChildHeight = 0;
        emit maxProcessChildHeightChanged();
    }
    if (m_oldMaxProcessChildHeight != 0) {
        m_oldMaxProcessChildHeight = 0;
        emit oldMaxProcessChildHeightChanged();
    }
}

Tree *PageViewController::tree() const
{
    return m_tree.data();
}

RecordList *PageViewController::children() const
{
    Treenode *node = m_tree ? m_tree->node() : nullptr;
    return node ? node->node() : nullptr;
}

int PageViewController::currentPage() const
{
    Treenode *node = m_tree ? m_tree->node() : nullptr;
    return node ? node->id() : -1;
}

QVariantList PageViewController::breadcrumb() const
{
    QVariantList list;
    for (const PathElement &e : m_breadcrumb)
        list << QVariant::fromValue(e);
    return list;
}

void PageViewController::setPageState(const QString &state)
{
    if (state == m_pageState)
        return;
    m_pageState = state;
    emit pageStateChanged();
}

void PageViewController::setErrorCount(int count)
{
    if (count == m_errorCount)
        return;
    m_errorCount = count;
    emit errorCountChanged();
}

void PageViewController::setLastId(int id)
{
    if (id == m_lastId)
        return;
    m_lastId = id;
    emit lastIdChanged();
}

void PageViewController::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}
