#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class Tree;

// What the offline search looks through on one page: its own node, its tiles or columns and its
// columns' bullet lines, each with its column and id, its plain label and its plain info text on
// one line. All labels are kept together, one to a line, and all info texts likewise (as the
// search index is given them), so that a page is looked through with one search in each; each of
// the three parts is packed on its own, so that a search reads only what it needs.
class OfflineSearchTexts
{
public:
    enum class Kind { Page = 0, Child = 1, Bullet = 2 };
    struct Entry
    {
        Kind kind = Kind::Child;
        int element = 0; // the column (tile) that shows it; 0 for the page's own node
        int item = 0; // the node's or bullet's id
        bool operator==(const Entry &o) const { return kind == o.kind && element == o.element && item == o.item; }
    };
    struct Packed
    {
        QByteArray entries;
        QByteArray labels;
        QByteArray infos;
    };

    // The page's own node first, then its children in order, each followed by its bullet lines
    // when the page is a process page (a main page shows no bullet lines). Bullet lines without
    // any text are left out.
    static OfflineSearchTexts of(const Tree &tree);
    // Each part compressed.
    Packed pack() const;

    const QList<Entry> &entries() const { return m_entries; }
    // UTF-8, one line an entry.
    const QByteArray &labels() const { return m_labels; }
    const QByteArray &infos() const { return m_infos; }

    // The parts read back; null for bytes that are not such a part, whatever they claim (that the
    // lines are as many as the entries is for the reader to see).
    static std::optional<QList<Entry>> unpackEntries(const QByteArray &packed);
    static std::optional<QByteArray> unpackLines(const QByteArray &packed);

    // The lines of lines (UTF-8) that hold needle, letter case ignored, in order.
    static QList<int> linesHolding(const QByteArray &lines, const QString &needle);
    // Where each line starts, for line().
    static QList<qsizetype> lineStarts(const QByteArray &lines);
    static QString line(const QByteArray &lines, const QList<qsizetype> &starts, int i);

private:
    void add(Kind kind, int element, int item, const QString &label, const QString &info);

    QList<Entry> m_entries;
    QByteArray m_labels;
    QByteArray m_infos;
};
