/*
 * Turns a page's tree into plain text that can be searched line by line, and packs it for storage.
 * add() does all the appending and keeps three parts in step: entry i, label line i and info line
 * i belong together. pack() compresses each part apart; unpackEntries() and unpackLines() reverse
 * it and refuse bytes that do not fit. The line numbers from linesHolding() are thus also indexes
 * into the entries, and line() cuts out a line's text at the offsets from lineStarts().
 */
#include "OfflineSearchTexts.h"

#include <algorithm>
#include <limits>

#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "utils/HyperText.h"

namespace {

// More than this unpacked is a damaged row, not a page.
constexpr quint32 MAX_UNPACKED = 64 * 1024 * 1024;

// One line, without line breaks of its own: they separate the entries.
QString oneLine(const QString &html)
{
    // simplified() comes last, so that line feeds left after the stripping turn into spaces. One
    // left in would shift every later line away from its entry.
    return HyperText::stripHTML(html).simplified();
}

// Seven bits a byte, lowest first, with the top bit set on each byte but the last: 300 becomes
// 0xAC 0x02, and a value below 128 takes one byte.
void putVarint(QByteArray &out, quint64 v)
{
    while (v >= 0x80) {
        out.append(char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Reads what putVarint() wrote and moves *at past it. False when the bytes end inside a value or
// ten bytes pass without a last one; *v is then only partly filled.
bool getVarint(const QByteArray &in, qsizetype *at, quint64 *v)
{
    *v = 0;
    for (int shift = 0; shift < 64 && *at < in.size(); shift += 7) {
        const quint8 b = quint8(in.at((*at)++));
        *v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// qUncompress makes room for what the first four bytes claim, so damaged bytes could ask for any.
std::optional<QByteArray> inflate(const QByteArray &packed)
{
    if (packed.size() < 4)
        return std::nullopt;
    const quint32 claimed = quint32(quint8(packed.at(0))) << 24 | quint32(quint8(packed.at(1))) << 16
        | quint32(quint8(packed.at(2))) << 8 | quint32(quint8(packed.at(3)));
    if (claimed > MAX_UNPACKED)
        return std::nullopt;
    // An empty text is a valid part (a lone entry without a label, say), so it comes back as empty
    // bytes, not as null.
    if (claimed == 0)
        return QByteArray();
    QByteArray bytes = qUncompress(packed);
    if (bytes.size() != qsizetype(claimed))
        return std::nullopt;
    return bytes;
}

// The lines of hay where find (the position of the text from a position, or -1) finds it.
template<class Text, class Char, class Find> QList<int> linesOf(const Text &hay, Char lineFeed, Find find)
{
    QList<int> found;
    int line = 0;
    qsizetype counted = 0;
    for (qsizetype from = 0;;) {
        const qsizetype at = find(from);
        if (at < 0)
            break;
        line += int(std::count(hay.cbegin() + counted, hay.cbegin() + at, lineFeed));
        found.append(line);
        // On to the next line: each line counts once.
        const qsizetype end = hay.indexOf(lineFeed, at);
        if (end < 0)
            break;
        ++line;
        counted = from = end + 1;
    }
    return found;
}

} // namespace

void OfflineSearchTexts::add(Kind kind, int element, int item, const QString &label, const QString &info)
{
    // Asks the entries, not the labels: after a first entry with an empty label m_labels is still
    // empty, yet the separator is due.
    if (!m_entries.isEmpty()) {
        m_labels += '\n';
        m_infos += '\n';
    }
    m_entries.append({ kind, element, item });
    m_labels += label.toUtf8();
    m_infos += info.toUtf8();
}

OfflineSearchTexts OfflineSearchTexts::of(const Tree &tree)
{
    OfflineSearchTexts t;
    Treenode *node = tree.node();
    if (!node)
        return t;
    t.add(Kind::Page, 0, node->id(), oneLine(node->rawLabel()), oneLine(node->info()));
    const bool process = node->type().toString() != QLatin1String("mainpage");
    const RecordList *children = node->node();
    // c stays the position in the record list even when a null child is skipped, so element can
    // have gaps.
    for (int c = 0; children && c < children->size(); ++c) {
        const QSharedPointer<Treenode> child = children->recordAt<Treenode>(c);
        if (!child)
            continue;
        t.add(Kind::Child, c, child->id(), oneLine(child->rawLabel()), oneLine(child->info()));
        const RecordList *bullets = process ? child->bullet() : nullptr;
        for (int b = 0; bullets && b < bullets->size(); ++b) {
            const QSharedPointer<Bullet> bullet = bullets->recordAt<Bullet>(b);
            if (!bullet)
                continue;
            const QString label = oneLine(bullet->rawLabel());
            const QString info = oneLine(bullet->info());
            if (!label.isEmpty() || !info.isEmpty())
                t.add(Kind::Bullet, c, bullet->id(), label, info);
        }
    }
    return t;
}

OfflineSearchTexts::Packed OfflineSearchTexts::pack() const
{
    // Like with like: the kinds, the columns, the ids (as the step from the one before, small on
    // a page), so that they compress well.
    QByteArray entries;
    putVarint(entries, quint64(m_entries.size()));
    for (const Entry &e : m_entries)
        entries.append(char(e.kind));
    for (const Entry &e : m_entries)
        putVarint(entries, quint32(e.element));
    qint64 previous = 0;
    for (const Entry &e : m_entries) {
        const qint64 step = qint64(e.item) - previous;
        // The sign goes into the lowest bit, so that small steps either way stay short: ids 100,
        // 103, 101 have the steps 100, 3, -2 and are written as 200, 6, 3.
        putVarint(entries, step < 0 ? (quint64(-step) << 1) - 1 : quint64(step) << 1);
        previous = e.item;
    }
    return { qCompress(entries, 9), qCompress(m_labels, 9), qCompress(m_infos, 9) };
}

std::optional<QList<OfflineSearchTexts::Entry>> OfflineSearchTexts::unpackEntries(const QByteArray &packed)
{
    const std::optional<QByteArray> bytes = inflate(packed);
    if (!bytes)
        return std::nullopt;
    qsizetype at = 0;
    quint64 n = 0;
    // Each entry takes at least a byte, so a larger n is refused before a list is made for it.
    if (!getVarint(*bytes, &at, &n) || n == 0 || n > quint64(bytes->size()))
        return std::nullopt;
    QList<Entry> entries(qsizetype(n), Entry {});
    for (Entry &e : entries) {
        if (at >= bytes->size() || quint8(bytes->at(at)) > quint8(Kind::Bullet))
            return std::nullopt;
        e.kind = Kind(bytes->at(at++));
    }
    for (Entry &e : entries) {
        quint64 element = 0;
        if (!getVarint(*bytes, &at, &element) || element > quint64(std::numeric_limits<int>::max()))
            return std::nullopt;
        e.element = int(element);
    }
    qint64 previous = 0;
    for (Entry &e : entries) {
        quint64 zigzag = 0;
        if (!getVarint(*bytes, &at, &zigzag))
            return std::nullopt;
        const qint64 step = zigzag & 1 ? -qint64((zigzag + 1) >> 1) : qint64(zigzag >> 1);
        previous = qint64(qint32(quint32(quint64(previous + step))));
        e.item = int(previous);
    }
    if (at != bytes->size())
        return std::nullopt;
    return entries;
}

std::optional<QByteArray> OfflineSearchTexts::unpackLines(const QByteArray &packed)
{
    return inflate(packed);
}

QList<int> OfflineSearchTexts::linesHolding(const QByteArray &lines, const QString &needle)
{
    if (needle.isEmpty())
        return {};
    const bool ascii = std::all_of(needle.cbegin(), needle.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        // Only ASCII bytes of the UTF-8 text can match, and their case is folded the same way.
        QByteArray hay(lines.size(), Qt::Uninitialized);
        // The copy keeps its length and its line feeds, so line numbers found in it hold for lines
        // too. Characters beyond ASCII have only bytes of 0x80 or more and pass unchanged.
        const char *from = lines.constData();
        char *to = hay.data();
        for (qsizetype i = 0; i < lines.size(); ++i)
            to[i] = char(from[i] >= 'A' && from[i] <= 'Z' ? from[i] | 0x20 : from[i]);
        const QByteArray lower = needle.toLatin1().toLower();
        return linesOf(hay, '\n', [&](qsizetype from) { return hay.indexOf(lower, from); });
    }
    const QString hay = QString::fromUtf8(lines);
    return linesOf(
        hay, QLatin1Char('\n'), [&](qsizetype from) { return hay.indexOf(needle, from, Qt::CaseInsensitive); });
}

QList<qsizetype> OfflineSearchTexts::lineStarts(const QByteArray &lines)
{
    // One start more than there are line feeds: "a\n\nb" gives 0, 2, 3, and empty bytes give a
    // single empty line, as one entry with an empty text needs.
    QList<qsizetype> starts { 0 };
    for (qsizetype at = lines.indexOf('\n'); at >= 0; at = lines.indexOf('\n', at + 1))
        starts.append(at + 1);
    return starts;
}

QString OfflineSearchTexts::line(const QByteArray &lines, const QList<qsizetype> &starts, int i)
{
    if (i < 0 || i >= starts.size())
        return QString();
    const qsizetype from = starts.at(i);
    const qsizetype to = i + 1 < starts.size() ? starts.at(i + 1) - 1 : lines.size();
    return QString::fromUtf8(lines.constData() + from, to - from);
}
