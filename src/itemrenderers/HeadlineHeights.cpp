/*
 * Measures headline labels with Qt's text layout and keeps two results, the tallest tile and the
 * least width that fits the widest unbreakable piece. A change to the node list or to a measuring
 * property emits inputsChanged, which marks both as stale. The tallest tile is measured again when
 * next read, the least width at once, to find out whether its change must be told.
 */
#include "HeadlineHeights.h"

#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Treenode.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

HeadlineHeights::HeadlineHeights(QObject *parent)
    : QObject(parent)
{
    // Connected in the constructor, so the stale marks are set before later listeners read
    // maximum(). minimumWidth() does not use m_width, so a width derived from it leads to an
    // unchanged result and the exchange stops there.
    connect(this, &HeadlineHeights::inputsChanged, this, [this] {
        m_dirty = true;
        const qreal before = m_minimumWidth;
        m_minimumDirty = true;
        if (minimumWidth() != before)
            emit minimumWidthChanged();
    });
}

HeadlineHeights::~HeadlineHeights() = default;

void HeadlineHeights::setNodes(RecordList *nodes)
{
    if (m_nodes == nodes)
        return;
    if (m_nodes)
        disconnect(m_nodes, nullptr, this, nullptr);
    m_nodes = nodes;
    if (m_nodes) {
        connect(m_nodes, &RecordList::countChanged, this, &HeadlineHeights::inputsChanged);
        connect(m_nodes, &QAbstractItemModel::modelReset, this, &HeadlineHeights::inputsChanged);
    }
    emit inputsChanged();
}

qreal HeadlineHeights::labelHeight(const QString &text, qreal width, const QFont &font, qreal lineHeight)
{
    if (width <= 0)
        return 0;
    QString shown = text;
    // QTextLayout breaks at a line separator, not at a newline character.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    QTextLayout layout(shown, font);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height() * lineHeight;
    }
    layout.endLayout();
    return height;
}

// An object that is no Treenode counts 0. With a width of 200, 10 left and 40 right, the label
// wraps at 150.
qreal HeadlineHeights::tileHeight(QObject *object) const
{
    auto *node = qobject_cast<Treenode *>(object);
    if (!node)
        return 0;
    RecordList *children = node->node();
    const bool hasChildren = children && children->size() > 0;
    const qreal textWidth = m_width - m_paddingLeft - (hasChildren ? m_childrenPaddingRight : m_paddingRight);
    return labelHeight(node->label(), textWidth, m_font, m_lineHeight) + m_paddingTop
        + (hasChildren ? m_childrenPaddingBottom : m_paddingBottom);
}

qreal HeadlineHeights::maximum() const
{
    if (!m_dirty)
        return m_maximum;
    // Cleared before the early return, so a 0 for no nodes or no width is also kept until the next
    // change.
    m_dirty = false;
    m_maximum = 0;
    if (!m_nodes || m_width <= 0)
        return m_maximum;
    for (int i = 0; i < m_nodes->size(); ++i) {
        if (const QSharedPointer<Treenode> node = m_nodes->recordAt<Treenode>(i))
            m_maximum = std::max(m_maximum, tileHeight(node.data()));
    }
    return m_maximum;
}

qreal HeadlineHeights::widestWord(const QString &text, const QFont &font)
{
    // The pieces between the places where a line may break (white space, after a hyphen), as the
    // Text's layout finds them.
    const QFontMetricsF metrics(font);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qreal widest = 0;
    qsizetype start = 0;
    // The end of the text is a boundary too, so the last piece is measured: "well-known log" gives
    // "well-", "known" and "log".
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        const QString piece = text.mid(start, at - start).trimmed();
        widest = std::max(widest, metrics.horizontalAdvance(piece));
        start = at;
    }
    return widest;
}

// A widest piece of 80.2 with paddings of 10 and 20 gives 81 + 1 + 10 + 20 = 112.
qreal HeadlineHeights::minimumWidth() const
{
    if (!m_minimumDirty)
        return m_minimumWidth;
    m_minimumDirty = false;
    m_minimumWidth = 0;
    if (!m_nodes)
        return m_minimumWidth;
    for (int i = 0; i < m_nodes->size(); ++i) {
        const QSharedPointer<Treenode> node = m_nodes->recordAt<Treenode>(i);
        if (!node)
            continue;
        RecordList *children = node->node();
        const qreal paddingRight = children && children->size() > 0 ? m_childrenPaddingRight : m_paddingRight;
        // A pixel to spare: the Text's own layout rounds its line widths.
        m_minimumWidth
            = std::max(m_minimumWidth, std::ceil(widestWord(node->label(), m_font)) + 1 + m_paddingLeft + paddingRight);
    }
    return m_minimumWidth;
}
