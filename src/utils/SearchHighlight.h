#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Why a search hit matched, for the hit's row: where the searched text is in the hit's label
// (marked up for the screen), and a short piece of its info text around the match. Works on plain
// text, for hits from the server and from the offline store alike; screen readers are given the
// same texts without the markup (the label as it is, snippetText()).
//
// A hit matches the searched text as a whole, letter case ignored. A server may match the words
// of the text one by one instead: where the whole text occurs nowhere, each of its words is
// marked wherever it occurs.
class SearchHighlight : public QObject
{
    Q_OBJECT
public:
    // The most characters a snippet holds, the ellipses not counted.
    static constexpr int SNIPPET_CHARS = 120;
    static constexpr const char *ELLIPSIS = "\u2026";

    struct Range
    {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Range &o) const { return start == o.start && length == o.length; }
    };
    struct Snippet
    {
        QString text;
        QList<Range> ranges; // in text
    };

    explicit SearchHighlight(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // The text the search looks for: the query without blanks around it.
    static QString needle(const QString &query);
    // Whether text holds the whole query, letter case ignored; an empty query is found nowhere.
    static bool contains(const QString &text, const QString &query);
    // Where the query is in text, in order and without overlaps: every occurrence of the whole
    // query; where there is none, every occurrence of each of its words.
    static QList<Range> find(const QString &text, const QString &query);
    // The text for a Qt Quick Text of StyledText format: "<", ">", "&" and quotes escaped, each
    // range in <b></b>. Ranges outside the text are ignored.
    static QString markup(const QString &text, const QList<Range> &ranges);
    // At most maxChars of text around the first match, cut between words where it can be, with an
    // ellipsis where it was cut; without a match, the start of the text.
    static Snippet snippet(const QString &text, const QString &query, int maxChars = SNIPPET_CHARS);

    // Whether find() marks anything.
    Q_INVOKABLE static bool matches(const QString &text, const QString &query);
    Q_INVOKABLE static QString highlighted(const QString &text, const QString &query);
    Q_INVOKABLE static QString snippetText(const QString &text, const QString &query);
    Q_INVOKABLE static QString snippetMarkup(const QString &text, const QString &query);
};
