#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "PageLoader.h"
#include "preferences/PathElement.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "ui/StackPresence.h"

// What a page view does, apart from drawing: takes its node identifier and has its PageLoader
// bring the page, turns the page's path into breadcrumb and title, records the position in the
// preferences, chooses the main page or process page form, and answers taps, breadcrumb
// selections, reloads and resizes. Navigation goes out through the Navigator.
class PageViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant viewData READ viewData WRITE setViewData NOTIFY viewDataChanged)
    Q_PROPERTY(
        QVariant navigationContext READ navigationContext WRITE setNavigationContext NOTIFY navigationContextChanged)
    Q_PROPERTY(Tree *tree READ tree NOTIFY treeChanged)
    Q_PROPERTY(RecordList *children READ children NOTIFY treeChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY treeChanged)
    Q_PROPERTY(QString processTitle READ processTitle NOTIFY processTitleChanged)
    Q_PROPERTY(QVariantList breadcrumb READ breadcrumb NOTIFY breadcrumbChanged)
    Q_PROPERTY(QString pageState READ pageState NOTIFY pageStateChanged)
    Q_PROPERTY(int columnWidth READ columnWidth NOTIFY columnWidthChanged)
    Q_PROPERTY(
        QVariant minimumDisplayWidth READ minimumDisplayWidth WRITE setMinimumDisplayWidth NOTIFY layoutStyleChanged)
    Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY layoutStyleChanged)
    // The tallest headline among this page's columns at their present width: every headline of the
    // page is given this height. Kept by each view, so that a page back in front after Back keeps
    // its own, and started again when the columns change width, so that it shrinks as well.
    Q_PROPERTY(double maxProcessChildHeight READ maxProcessChildHeight NOTIFY maxProcessChildHeightChanged)
    Q_PROPERTY(double oldMaxProcessChildHeight READ oldMaxProcessChildHeight NOTIFY oldMaxProcessChildHeightChanged)
    // Where the page stands (loading, shown, from the store, failed ...) and what the view says.
    Q_PROPERTY(PageLoader *loader READ loader CONSTANT)
    // The view on its stack (bound in QML): leaving it ends the page's request, and the view in
    // front fetches a stored page afresh once the server answers again.
    Q_PROPERTY(StackPresence *stack READ stack CONSTANT)

public:
    static constexpr const char *PROCESS_VIEW = "processView";
    static constexpr const char *MAIN_PAGE_VIEW = "mainPageView";

    explicit PageViewController(QObject *parent = nullptr);
    ~PageViewController() override;

    QVariant viewData() const { return m_viewData; }
    // A whole number different from the current data; anything else is ignored.
    void setViewData(const QVariant &data);
    QVariant navigationContext() const { return m_navigationContext; }
    void setNavigationContext(const QVariant &context);

    Tree *tree() const;
    RecordList *children() const;
    // The shown page's node identifier; -1 while no page has arrived.
    int currentPage() const;
    QString processTitle() const { return m_processTitle; }
    QVariantList breadcrumb() const;
    QString pageState() const { return m_pageState; }
    int columnWidth() const { return m_columnWidth; }
    QVariant minimumDisplayWidth() const { return m_minimumDisplayWidth; }
    void setMinimumDisplayWidth(const QVariant &width);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    double maxProcessChildHeight() const { return m_maxProcessChildHeight; }
    // Raises the page's headline maximum to height when that is larger.
    Q_INVOKABLE void raiseMaxProcessChildHeight(double height);
    double oldMaxProcessChildHeight() const { return m_oldMaxProcessChildHeight; }
    PageLoader *loader() const { return m_loader; }
    StackPresence *stack() const { return m_stack; }
    // Until the page arrives: its title and breadcrumb as the view it was opened from knew them,
    // a map of "title" and "path" (PathElement entries), as the navigation signals carry it.
    Q_INVOKABLE void setPlaceholder(const QVariant &placeholder);
    static QVariantMap placeholderFor(const QString &title, const QList<PathElement> &path);

    // A node with children was tapped: its page goes on the stack.
    Q_INVOKABLE void handleItemClick(QObject *node);
    // The breadcrumb entry at index of the preferences' path was selected.
    Q_INVOKABLE void selectBreadcrumb(int index);
    // Empties the page-tree cache and the element-style registry and shows this node again.
    Q_INVOKABLE void pageReload();
    // The process list's width changed.
    Q_INVOKABLE void resize(qreal listWidth);
    // The process list completed an update: true when the shared headline maximum has grown since
    // the last layout and the list must be laid out again.
    Q_INVOKABLE bool processListUpdated();

    // The column at index is now the first one in view: remembered as the position to return to.
    Q_INVOKABLE void columnInView(int index);

    // The server answers again: a stored page shown here is fetched afresh.
    Q_INVOKABLE void refreshStoredPage();

    // The view has left its stack (popped or replaced): a reply still on its way is dropped, and
    // nothing it would do (saving, showing another node) happens any more.
    Q_INVOKABLE void leaveStack();

    // How many process pages without columns may hand over to the next page in a row before the
    // view stops and says so.
    static constexpr int MAX_FALLBACKS = 8;
    // The navigation context of a page shown instead of a process page without columns (once the
    // push or replace that made this view is over): the element index (0), the column to bring
    // into view (that page) and the pages left so far.
    static QVariantMap fallbackContext(int column, const QList<int> &left);

signals:
    void viewDataChanged();
    void navigationContextChanged();
    void treeChanged();
    void processTitleChanged();
    void breadcrumbChanged();
    void pageStateChanged();
    void columnWidthChanged();
    void layoutStyleChanged();
    void maxProcessChildHeightChanged();
    void oldMaxProcessChildHeightChanged();

    // After the pending layout pass: scroll the breadcrumb to its end and the process list to the
    // column of the navigation context.
    void showCorrectChildRequested();
    void relayoutRequested();

private:
    // The loader brought a page.
    void pageArrived(const QSharedPointer<Tree> &tree, PageLoader::Source source);
    void configurePage();
    void setPageState(const QString &state);
    void updateColumnWidth();
    void resetHeadlineHeights();
    QVariantMap placeholderHere() const;
    // Back in front of its stack: the preferences hold this page and its column again, saved.
    void recordPosition();

    PageLoader *m_loader = nullptr;
    StackPresence *m_stack = nullptr;
    QVariant m_viewData;
    QVariant m_navigationContext;
    QString m_processTitle;
    QList<PathElement> m_breadcrumb;
    QString m_pageState = QLatin1String(PROCESS_VIEW);
    int m_columnWidth = 0;
    qreal m_listWidth = 0;
    QVariant m_minimumDisplayWidth;
    qreal m_gap = 0;
    double m_maxProcessChildHeight = 0;
    double m_oldMaxProcessChildHeight = 0;
    // From a fallback context: the column to show, by node identifier, and the pages left.
    int m_wantedColumn = 0;
    QList<int> m_leftByFallback;
    // The first column in view, as last recorded; and whether the page was configured at all.
    int m_columnShown = 0;
    bool m_configured = false;
};
