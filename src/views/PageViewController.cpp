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
#include "preferences/Preferences.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Treenode.h"
#include "ui/AfterFrame.h"
#include "ui/FaultText.h"
#include "ui/Navigator.h"
#include "views/AfterPageShown.h"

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

PageViewController::PageViewController(QObject *parent)
    : QObject(parent)
    , m_loader(new PageLoader(this))
    , m_stack(new StackPresence(this))
{
    connect(m_loader, &PageLoader::arrived, this, &PageViewController::pageArrived);
    connect(m_stack, &StackPresence::left, this, &PageViewController::leaveStack);
    // Back online since this stored page was shown: the next look at it fetches it afresh.
    connect(m_stack, &StackPresence::activated, this, [this] {
        recordPosition();
        if (!OfflinePages::instance()->offline())
            refreshStoredPage();
    });
    // The server answers again: the page in front is fetched afresh.
    connect(OfflinePages::instance(), &OfflinePages::serverBack, this, [this] {
        if (m_stack->active())
            refreshStoredPage();
    });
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

    if (!m_loader->isActive())
        return;
    Preferences *prefs = Preferences::instance();
    const int id = *number == 0 ? prefs->startNode() : *number;
    prefs->setCurrentPage(id);

    m_loader->load(id);
}

void PageViewController::setPlaceholder(const QVariant &placeholder)
{
    const QVariant plain = placeholder.metaType() == QMetaType::fromType<QJSValue>()
        ? placeholder.value<QJSValue>().toVariant()
        : placeholder;
    const QVariantMap map = plain.toMap();
    // What the page itself says wins; a placeholder only fills the wait.
    if (m_loader->tree() || map.isEmpty())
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

void PageViewController::refreshStoredPage()
{
    m_loader->refreshStoredPage();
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

void PageViewController::leaveStack()
{
    m_loader->stop();
}

void PageViewController::pageArrived(const QSharedPointer<Tree> &tree, PageLoader::Source source)
{
    QPointer<PageViewController> self(this);
    emit treeChanged();
    configurePage();
    if (!self || source != PageLoader::Source::Server)
        return;
    // Weighing the page for the cache takes a few ms for a big page, writing it to the offline
    // store some 10 to 15: the page is drawn first, and written once it is shown, the transition
    // that brings its view in over and a frame drawn after that (a reply that comes during the
    // transition was written after the transition's next frame, before the page had settled).
    // Until the cache has it a second view of it asks the server again. A logon in between has a
    // client of its own and perhaps another account's store: the page is then kept nowhere.
    auto *item = qobject_cast<QQuickItem *>(parent());
    QQuickWindow *window = item ? item->window() : nullptr;
    QPointer<Sk> sk = Preferences::instance()->sk();
    const auto sameSession = [sk] { return sk && sk == Preferences::instance()->sk(); };
    AfterFrame::run(window, OfflinePages::instance(), [sk, tree, sameSession] {
        if (sameSession())
            sk->cacheTree(tree);
    });
    AfterPageShown::run(window, m_stack, OfflinePages::instance(), [tree, sameSession] {
        // Every page seen is kept for reading offline.
        if (sameSession())
            OfflinePages::instance()->pageFetched(tree);
    });
}

void PageViewController::configurePage()
{
    const QSharedPointer<Tree> tree = m_loader->tree();
    if (!tree)
        return;
    Preferences *prefs = Preferences::instance();
    const PagePath path = PageLayout::parsePath(tree->pathids(), tree->path());
    if (path.title != m_processTitle) {
        m_processTitle = path.title;
        emit processTitleChanged();
    }

    resetHeadlineHeights();

    prefs->setPath(path.breadcrumb);
    m_breadcrumb = path.breadcrumb;
    emit breadcrumbChanged();

    tree->configure();

    Treenode *node = tree->node();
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
                m_loader->showNoContent(fallback->message);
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
                    if (m_loader->isActive())
                        Navigator::instance()->showNodeWithContext(id, context, Navigator::Push, placeholder);
                });
            }
        }
    }

    // The column brought into view is the position the next start returns to.
    m_columnShown = wholeNumber(m_navigationContext).value_or(0);
    m_configured = true;
    prefs->setActiveElement(m_columnShown);
    prefs->savePreferences();
    // Among the recent pages once it has stayed: a view replaced at once (the start node's, which
    // the saved position replaces) was never opened by the user.
    QTimer::singleShot(0, this, [this, tree] {
        if (m_loader->isActive() && tree == m_loader->tree())
            OfflinePages::instance()->pageShown(tree, Preferences::instance()->activeElement());
    });
}

void PageViewController::recordPosition()
{
    // Only a page back in front after Back: at its first activation the page records itself as
    // it comes (or is still on its way), and a page that never came has nothing to record.
    const int page = currentPage();
    if (!m_loader->isActive() || page <= 0 || !m_configured)
        return;
    Preferences *prefs = Preferences::instance();
    if (prefs->currentPage() == page && prefs->activeElement() == m_columnShown)
        return;
    prefs->setCurrentPage(page);
    prefs->setPath(m_breadcrumb);
    prefs->setActiveElement(m_columnShown);
    prefs->savePreferences();
}

void PageViewController::columnInView(int index)
{
    Preferences *prefs = Preferences::instance();
    if (!m_loader->isActive() || !m_loader->tree() || m_pageState != QLatin1String(PROCESS_VIEW) || index < 0)
        return;
    RecordList *columns = children();
    if (!columns || index >= columns->size())
        return;
    if (index == m_columnShown && index == prefs->activeElement())
        return;
    m_columnShown = index;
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
    return m_loader->tree().data();
}

RecordList *PageViewController::children() const
{
    Treenode *node = m_loader->tree() ? m_loader->tree()->node() : nullptr;
    return node ? node->node() : nullptr;
}

int PageViewController::currentPage() const
{
    return m_loader->currentPage();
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
