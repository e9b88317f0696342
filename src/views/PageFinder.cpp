/*
 * Searches the plain text of a page's columns and keeps track of the current hit. setPage()
 * flattens the page into m_lines, setText() derives the needle, and both end in find(), which
 * fills m_matches with indexes into m_lines and then picks the current one. m_current is in turn
 * an index into m_matches, so the getters go through both lists to reach a line's place.
 */
#include "PageFinder.h"

#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Treenode.h"
#include "utils/HyperText.h"
#include "utils/SearchHighlight.h"

namespace {

// What a line shows, on one line: a text found across a paragraph break is found.
QString shown(const QString &html)
{
    return HyperText::stripHTML(html).simplified();
}

} // namespace

PageFinder::PageFinder(QObject *parent)
    : QObject(parent)
{ }

void PageFinder::setPage(Treenode *page)
{
    if (m_page == page)
        return;
    m_page = page;
    readPage();
    emit pageChanged();
    // The old index counted the previous page's matches; with -1, find() starts from m_origin
    // instead.
    m_current = -1;
    find(false);
}

void PageFinder::setText(const QString &text)
{
    if (m_text == text)
        return;
    // An empty needle left no matches to narrow, so going from nothing to "a" scans all lines,
    // while "ab" to "abc" only rechecks the lines already found.
    const QString before = m_needle;
    m_text = text;
    m_needle = SearchHighlight::needle(text);
    emit textChanged();
    // A longer text is only in lines that held the shorter one.
    find(!before.isEmpty() && m_needle.contains(before, Qt::CaseInsensitive));
}

void PageFinder::setOrigin(int column)
{
    if (m_origin == column)
        return;
    // No search starts here: the column counts the next time find() runs without a current match.
    m_origin = column;
    emit originChanged();
}

void PageFinder::readPage()
{
    m_lines.clear();
    // These are indexes into the list just emptied, so they must go with it.
    m_matches.clear();
    const RecordList *columns = m_page ? m_page->node() : nullptr;
    for (int c = 0; columns && c < columns->size(); ++c) {
        const QSharedPointer<Treenode> column = columns->recordAt<Treenode>(c);
        if (!column)
            continue;
        m_lines.append({ { c, Headline, 0 }, shown(column->rawLabel()) });
        const QString info = shown(column->info());
        if (!info.isEmpty())
            m_lines.append({ { c, Info, 0 }, info });
        const RecordList *bullets = column->bullet();
        for (int b = 0; bullets && b < bullets->size(); ++b) {
            // A missing bullet is skipped but still counted by b, so the stored line stays the
            // position in the record list.
            const QSharedPointer<Bullet> bullet = bullets->recordAt<Bullet>(b);
            if (bullet)
                m_lines.append({ { c, BulletLine, b }, shown(bullet->rawLabel()) });
        }
    }
}

void PageFinder::find(bool narrowing)
{
    // The line the user is on, so that finding goes on from there.
    const int at = m_current >= 0 && m_current < m_matches.size() ? m_matches.at(m_current) : -1;
    QList<int> found;
    if (!m_needle.isEmpty()) {
        if (narrowing) {
            for (int i : std::as_const(m_matches)) {
                if (m_lines.at(i).text.contains(m_needle, Qt::CaseInsensitive))
                    found.append(i);
            }
        } else {
            for (int i = 0; i < m_lines.size(); ++i) {
                if (m_lines.at(i).text.contains(m_needle, Qt::CaseInsensitive))
                    found.append(i);
            }
        }
    }
    const bool changed = found != m_matches;
    m_matches = found;
    if (changed)
        emit matchesChanged();
    int next = -1;
    for (int m = 0; m < m_matches.size() && next < 0; ++m) {
        const int line = m_matches.at(m);
        if (at >= 0 ? line >= at : m_lines.at(line).where.column >= m_origin)
            next = m;
    }
    // Nothing lies further on, so it wraps to the first match.
    if (next < 0 && !m_matches.isEmpty())
        next = 0;
    // -1 would not do, since next may be -1 itself. status() is announced by the same signal, and
    // its total can change while the index stays.
    m_current = -2; // announced even when the index stays, as the line may differ
    setCurrent(next);
}

void PageFinder::setCurrent(int index)
{
    if (m_current == index)
        return;
    m_current = index;
    emit currentChanged();
}

QList<PageFinder::Match> PageFinder::matches() const
{
    QList<Match> list;
    list.reserve(m_matches.size());
    for (int i : m_matches)
        list.append(m_lines.at(i).where);
    return list;
}

int PageFinder::currentColumn() const
{
    return m_current >= 0 ? m_lines.at(m_matches.at(m_current)).where.column : -1;
}

PageFinder::LineKind PageFinder::currentKind() const
{
    return m_current >= 0 ? m_lines.at(m_matches.at(m_current)).where.kind : Headline;
}

int PageFinder::currentLine() const
{
    return m_current >= 0 ? m_lines.at(m_matches.at(m_current)).where.line : -1;
}

bool PageFinder::isCurrent(int column, LineKind kind, int line) const
{
    return m_current >= 0 && m_lines.at(m_matches.at(m_current)).where == Match { column, kind, line };
}

QString PageFinder::status() const
{
    if (m_needle.isEmpty())
        return QString();
    if (m_matches.isEmpty()) {
        //% "No matches"
        return qtTrId("FIND_NO_MATCHES");
    }
    //% "%1 of %2"
    return qtTrId("FIND_POSITION").arg(m_current + 1).arg(m_matches.size());
}

void PageFinder::next()
{
    if (!m_matches.isEmpty())
        setCurrent((m_current + 1) % int(m_matches.size()));
}

void PageFinder::previous()
{
    // The size is added because % keeps a negative sign in C++: of 17 matches, index 0 gives (0 -
    // 1 + 17) % 17 = 16, the last.
    if (!m_matches.isEmpty())
        setCurrent((m_current - 1 + int(m_matches.size())) % int(m_matches.size()));
}
