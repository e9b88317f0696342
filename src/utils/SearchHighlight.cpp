/*
 * Finds where a query occurs in a text and shows those places in bold, in the full text or in a
 * piece cut around the first match. Matching, marking and cutting all build on find, whose ranges
 * are positions in the plain, unescaped text. Ranges therefore belong to exactly one string:
 * snippet shifts them to its shortened text, and markup escapes only after cutting.
 */
#include "SearchHighlight.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using Range = SearchHighlight::Range;

void occurrences(const QString &text, const QString &what, QList<Range> *out)
{
    // An empty needle would be found at `from` again and again, and the loop would never end.
    if (what.isEmpty())
        return;
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(what, from, Qt::CaseInsensitive);
        if (at < 0)
            return;
        out->append({ at, what.size() });
        // Continues behind the match, so matches do not overlap: "aa" in "aaa" is found once.
        from = at + what.size();
    }
}

// Sorted, and overlapping or touching ranges joined.
QList<Range> joined(QList<Range> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
    QList<Range> out;
    for (const Range &r : ranges) {
        // Comparing with the last range alone is enough because of the sorting. {0, 3} and {3, 2}
        // become {0, 5}; the maximum keeps {0, 5} whole when {1, 2} lies inside it.
        if (!out.isEmpty() && r.start <= out.last().start + out.last().length) {
            Range &last = out.last();
            last.length = qMax(last.start + last.length, r.start + r.length) - last.start;
        } else {
            out.append(r);
        }
    }
    return out;
}

// A cut never parts the two halves of a character outside the basic plane.
qsizetype startAt(const QString &text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() ? at + 1 : at;
}

// The end moves back where startAt moves forward, so the piece shrinks and never exceeds its
// limit.
qsizetype endAt(const QString &text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() ? at - 1 : at;
}

} // namespace

QString SearchHighlight::needle(const QString &query)
{
    return query.trimmed();
}

// Looks for the whole phrase only: "car red" is not contained in "red car", though matches accepts
// it word by word.
bool SearchHighlight::contains(const QString &text, const QString &query)
{
    const QString n = needle(query);
    return !n.isEmpty() && text.contains(n, Qt::CaseInsensitive);
}

QList<SearchHighlight::Range> SearchHighlight::find(const QString &text, const QString &query)
{
    const QString n = needle(query);
    QList<Range> ranges;
    occurrences(text, n, &ranges);
    if (!ranges.isEmpty())
        return ranges;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = n.split(blanks, Qt::SkipEmptyParts);
    // A single word is the phrase that was just not found. With several, one word found is enough
    // for a result.
    if (words.size() < 2)
        return ranges;
    for (const QString &word : words)
        occurrences(text, word, &ranges);
    return joined(ranges);
}

QString SearchHighlight::markup(const QString &text, const QList<Range> &ranges)
{
    QString out;
    out.reserve(text.size() + ranges.size() * 8);
    qsizetype at = 0;
    for (const Range &r : ranges) {
        // Expects ascending ranges; one that overlaps its predecessor or leaves the text is
        // skipped.
        if (r.start < at || r.length <= 0 || r.start + r.length > text.size())
            continue;
        // Each piece is escaped after it is cut, since escaping first ("&" to "&amp;") would shift
        // the positions.
        out += text.mid(at, r.start - at).toHtmlEscaped();
        out += QLatin1String("<b>");
        out += text.mid(r.start, r.length).toHtmlEscaped();
        out += QLatin1String("</b>");
        at = r.start + r.length;
    }
    out += text.mid(at).toHtmlEscaped();
    return out;
}

SearchHighlight::Snippet SearchHighlight::snippet(const QString &text, const QString &query, int maxChars)
{
    maxChars = qMax(maxChars, 16);
    const QList<Range> ranges = find(text, query);
    if (text.size() <= maxChars)
        return { text, ranges };

    qsizetype start = 0;
    qsizetype end = maxChars;
    if (!ranges.isEmpty()) {
        const Range &first = ranges.first();
        // A third of the room before the match, the rest after it.
        const qsizetype lead = qMax<qsizetype>(0, (maxChars - first.length) / 3);
        start = qMax<qsizetype>(0, first.start - lead);
        end = qMin<qsizetype>(text.size(), start + maxChars);
        // Near the end of the text the start moves back to fill the room: for size 120 and a match
        // at 110 it goes from 80 to 20.
        start = qMax<qsizetype>(0, qMin(start, end - maxChars));
        if (start > 0) {
            const qsizetype blank = text.indexOf(QLatin1Char(' '), start);
            // Both ends move to a blank only if the first match stays whole.
            if (blank >= 0 && blank < first.start)
                start = blank + 1;
        }
        if (end < text.size()) {
            const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), end);
            if (blank >= first.start + first.length)
                end = blank;
        }
    } else {
        const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), end);
        if (blank > maxChars / 2)
            end = blank;
    }
    start = startAt(text, start);
    end = endAt(text, end);

    Snippet s;
    const QString ellipsis = QString::fromUtf8(ELLIPSIS);
    // Moves positions from the full text to the piece, behind the leading ellipsis if there is
    // one. The ellipses come on top of maxChars.
    const qsizetype shift = start > 0 ? ellipsis.size() - start : -start;
    if (start > 0)
        s.text = ellipsis;
    s.text += text.mid(start, end - start);
    if (end < text.size())
        s.text += ellipsis;
    for (const Range &r : ranges) {
        // Matches cut by an end are shortened; those outside give an empty span and are dropped.
        const qsizetype from = qMax(r.start, start);
        const qsizetype to = qMin(r.start + r.length, end);
        if (from < to)
            s.ranges.append({ from + shift, to - from });
    }
    return s;
}

bool SearchHighlight::matches(const QString &text, const QString &query)
{
    return !find(text, query).isEmpty();
}

QString SearchHighlight::highlighted(const QString &text, const QString &query)
{
    return markup(text, find(text, query));
}

QString SearchHighlight::snippetText(const QString &text, const QString &query)
{
    return snippet(text, query).text;
}

QString SearchHighlight::snippetMarkup(const QString &text, const QString &query)
{
    const Snippet s = snippet(text, query);
    return markup(s.text, s.ranges);
}
