#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "services/valueObjects/RecordList.h"

// The heights of the headline tiles of a process page, measured from text metrics for every
// column at once: the columns are built only as they scroll into view, yet all headlines must be as
// tall as the tallest one from the first frame. Measures as the headline's Text lays its label
// out: the same font, wrapping at word boundaries (anywhere in a word too long for the line),
// proportional line height, design metrics.
class HeadlineHeights : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The page's columns: Treenode records.
    Q_PROPERTY(RecordList *nodes READ nodes WRITE setNodes NOTIFY inputsChanged)
    Q_PROPERTY(qreal width MEMBER m_width NOTIFY inputsChanged)
    Q_PROPERTY(QFont font MEMBER m_font NOTIFY inputsChanged)
    Q_PROPERTY(qreal lineHeight MEMBER m_lineHeight NOTIFY inputsChanged)
    Q_PROPERTY(qreal paddingLeft MEMBER m_paddingLeft NOTIFY inputsChanged)
    Q_PROPERTY(qreal paddingRight MEMBER m_paddingRight NOTIFY inputsChanged)
    Q_PROPERTY(qreal paddingTop MEMBER m_paddingTop NOTIFY inputsChanged)
    Q_PROPERTY(qreal paddingBottom MEMBER m_paddingBottom NOTIFY inputsChanged)
    // The bottom and right paddings of a headline whose node has children (room for its marker).
    Q_PROPERTY(qreal childrenPaddingBottom MEMBER m_childrenPaddingBottom NOTIFY inputsChanged)
    Q_PROPERTY(qreal childrenPaddingRight MEMBER m_childrenPaddingRight NOTIFY inputsChanged)
    // The tallest headline among the nodes; 0 without nodes or width.
    Q_PROPERTY(qreal maximum READ maximum NOTIFY inputsChanged)
    // The least tile width at which the longest word of every label fits a line of its own, so
    // that labels break between words only; 0 without nodes. Told only when it changes: the
    // width that a grid derives from it is among the inputs.
    Q_PROPERTY(qreal minimumWidth READ minimumWidth NOTIFY minimumWidthChanged)

public:
    explicit HeadlineHeights(QObject *parent = nullptr);
    ~HeadlineHeights() override;

    RecordList *nodes() const { return m_nodes; }
    void setNodes(RecordList *nodes);
    qreal maximum() const;
    qreal minimumWidth() const;

    // The advance of the widest of the pieces of text between the places where a line may break.
    static qreal widestWord(const QString &text, const QFont &font);

    // The height of a plain-text label wrapped at `width`, as a Text of that font and proportional
    // line height lays it out; 0 when width leaves no room.
    static qreal labelHeight(const QString &text, qreal width, const QFont &font, qreal lineHeight);
    // The height of one headline tile for a node.
    Q_INVOKABLE qreal tileHeight(QObject *node) const;

signals:
    void inputsChanged();
    void minimumWidthChanged();

private:
    QPointer<RecordList> m_nodes;
    qreal m_width = 0;
    QFont m_font;
    qreal m_lineHeight = 1;
    qreal m_paddingLeft = 0;
    qreal m_paddingRight = 0;
    qreal m_paddingTop = 0;
    qreal m_paddingBottom = 0;
    qreal m_childrenPaddingBottom = 0;
    qreal m_childrenPaddingRight = 0;
    mutable qreal m_maximum = 0;
    mutable bool m_dirty = true;
    mutable qreal m_minimumWidth = 0;
    mutable bool m_minimumDirty = true;
};
