#include "PageViewController.h"

#include <utility>

#include <QLoggingCategory>
#include <QPointer>
#include <cmath>
#include <limits>
#include <optional>

#include "PageLayout.h"
#include "PageViewShared.h"
#include "Preferences.h"
#include "services/http/Sk.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Treenode.h"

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

} // namespace

PageViewController::PageViewController(QObject *parent) : QObject(parent), m_responder(new CallResponder(this))
{
    connect(m_responder, &CallResponder::result, this, [this](const QVariant &) {
        getTree_resultHandler(m_responder->lastResult());
    });
    connect(m_responder, &CallResponder::fault, this, &PageViewController::getTree_faultHandler);
    connect(PageViewShared::instance(), &PageViewShared::maxProcessChildHeightChanged, this,
            &PageViewController::onMaxProcessChildHeightChanged);
}

PageViewController::~PageViewController() = default;

QSet<int> &PageViewController::pagesLeftByFallback()
{
    static QSet<int> left;
    return left;
}

// A column page without columns of its own hands over to its parent; the parent then shows that
// column rather than its first one (a search hit on a bullet names the column as its page).
int &PageViewController::columnToShowAfterFallback()
{
    static int column = 0;
    return column;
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

    Preferences *prefs = Preferences::instance();
    const int id = *number == 0 ? prefs->startNode() : *number;
    prefs->setCurrentPage(id);

    Sk *sk = prefs->sk();
    // No service client yet, or no start node (nobody logged on, e.g. right after log-off): there
    // is no page to ask for.
    if (!sk || id == 0) {
        qCInfo(lcPage) << "No page to fetch for node" << id << (sk ? "" : "(not logged on)");
        return;
    }
    if (QSharedPointer<Tree> cached = sk->getCachedTree(id)) {
        m_tree = cached;
        emit treeChanged();
        configurePage();
        return;
    }
    setLastId(id);
    requestTree(id);
}

void PageViewController::setNavigationContext(const QVariant &context)
{
    if (context == m_navigationContext)
        return;
    m_navigationContext = context;
    emit navigationContextChanged();
}

void PageViewController::requestTree(int id)
{
    if (Sk *sk = Preferences::instance()->sk())
        m_responder->setToken(sk->getTree(id, true));
}

void PageViewController::getTree_resultHandler(const QVariant &result)
{
    setErrorCount(0);
    setLastId(0);
    QSharedPointer<Tree> tree = result.value<QSharedPointer<Tree>>();
    if (!tree)
        tree = qSharedPointerObjectCast<Tree>(result.value<RecordRef>());
    if (!tree)
        return;
    m_tree = tree;
    emit treeChanged();
    QPointer<PageViewController> self(this);
    configurePage();
    if (!self)
        return;
    if (Sk *sk = Preferences::instance()->sk())
        sk->cacheTree(tree);
}

void PageViewController::getTree_faultHandler(const ServiceFault &)
{
    if (m_errorCount >= MAX_RETRIES)
        return;
    setErrorCount(m_errorCount + 1);
    requestTree(m_lastId);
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

    PageViewShared::instance()->setMaxProcessChildHeight(0);
    if (m_oldMaxProcessChildHeight != 0) {
        m_oldMaxProcessChildHeight = 0;
        emit oldMaxProcessChildHeightChanged();
    }

    prefs->setPath(path.breadcrumb);
    m_breadcrumb = path.breadcrumb;
    emit breadcrumbChanged();

    m_tree->configure();
    setMessage(QString());

    const int wanted = std::exchange(columnToShowAfterFallback(), 0);
    Treenode *node = m_tree->node();
    const bool mainPage = node && node->type().toString() == QLatin1String("mainpage");
    std::optional<PageFallback> fallback;
    if (mainPage) {
        pagesLeftByFallback().clear();
        setPageState(QLatin1String(MAIN_PAGE_VIEW));
    } else {
        setPageState(QLatin1String(PROCESS_VIEW));
        RecordList *columns = node ? node->node() : nullptr;
        if (columns && columns->size() > 0) {
            pagesLeftByFallback().clear();
            if (wanted) {
                for (int i = 0; i < columns->size(); ++i) {
                    const auto column = columns->recordAt<Treenode>(i);
                    if (column && column->id() == wanted) {
                        setNavigationContext(i);
                        break;
                    }
                }
            }
            emit showCorrectChildRequested();
        } else {
            const int pageId = node ? node->id() : currentPage();
            const int index = node && std::isfinite(node->index()) ? int(node->index()) : 0;
            fallback = PageLayout::fallbackFor(path.ids, pageId, index, prefs->startNode(), pagesLeftByFallback());
            if (fallback->kind == PageFallback::Stop) {
                qCWarning(lcPage) << "Page" << pageId << "has no columns and no page to fall back to";
                setMessage(fallback->message);
                pagesLeftByFallback().clear();
                fallback.reset();
            } else {
                pagesLeftByFallback().insert(pageId);
                columnToShowAfterFallback() = fallback->kind == PageFallback::ShowParent ? pageId : 0;
            }
        }
    }

    // The column brought into view is the position the next start returns to.
    prefs->setActiveElement(wholeNumber(m_navigationContext).value_or(0));
    prefs->savePreferences();
    // Last: the shell may replace this view while handling it.
    if (fallback)
        emit showNodeRequested(fallback->id, fallback->index, QString());
}

void PageViewController::columnInView(int index)
{
    Preferences *prefs = Preferences::instance();
    if (!m_tree || m_pageState != QLatin1String(PROCESS_VIEW) || index < 0 || index == prefs->activeElement())
        return;
    RecordList *columns = children();
    if (!columns || index >= columns->size())
        return;
    prefs->setActiveElement(index);
    prefs->savePreferences();
}

void PageViewController::handleItemClick(QObject *object)
{
    auto *node = qobject_cast<Treenode *>(object);
    if (!node)
        return;
    emit pushRequested(node->id());
}

void PageViewController::selectBreadcrumb(int index)
{
    const QList<PathElement> path = Preferences::instance()->path();
    if (index < 0 || index >= path.size())
        return;
    emit showNodeRequested(path.at(index).id, 0, QStringLiteral("pop"));
}

void PageViewController::pageReload()
{
    if (Sk *sk = Preferences::instance()->sk())
        sk->resetCache();
    Elementstyle::resetCache();
    const std::optional<int> data = wholeNumber(m_viewData);
    emit showNodeRequested(data.value_or(0), 0, QStringLiteral("reload"));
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
    emit columnWidthChanged();
}

bool PageViewController::processListUpdated()
{
    if (m_pageState != QLatin1String(PROCESS_VIEW))
        return false;
    const double shared = PageViewShared::instance()->maxProcessChildHeight();
    if (shared <= m_oldMaxProcessChildHeight)
        return false;
    m_oldMaxProcessChildHeight = shared;
    emit oldMaxProcessChildHeightChanged();
    return true;
}

void PageViewController::onMaxProcessChildHeightChanged()
{
    if (processListUpdated())
        emit relayoutRequested();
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
