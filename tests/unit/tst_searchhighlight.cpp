// Why a hit matched: the searched text marked in a hit's label, and a snippet of its info text.

#include <QtTest>

#include "utils/SearchHighlight.h"

using Range = SearchHighlight::Range;
using Ranges = QList<Range>;

namespace {

// Start and length count UTF-16 units, as QString::mid() does, not bytes or visible characters.
QString cut(const QString &text, const Range &r)
{
    return text.mid(r.start, r.length);
}

// True when every surrogate has its partner beside it. A cut through a character outside the basic
// plane leaves a lone high surrogate at the end or a lone low one at the start, and both are
// caught.
bool wholeCharacters(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate()))
            return false;
        if (text.at(i).isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate()))
            return false;
    }
    return true;
}

const QString ELLIPSIS = QString::fromUtf8(SearchHighlight::ELLIPSIS);

// Long enough that a 60-character snippet must drop text, and with blanks throughout, so the cuts
// can fall between words.
QString longInfo()
{
    return QStringLiteral("Before the coupling leaves the hall, the inspector measures the bore and the seat, "
                          "writes both figures on the travel card and signs the final release of the batch; "
                          "a batch without the signature stays in the hall until quality has seen it.");
}

} // namespace

// QtTest stores column values by meta-type, so the list of ranges has to be known there for
// addColumn() and QFETCH.
Q_DECLARE_METATYPE(Ranges)

class TestSearchHighlight : public QObject
{
    Q_OBJECT

private slots:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Ranges>("ranges");

        QTest::newRow("every occurrence, case ignored, blanks around the query ignored") << QStringLiteral(
            "Check the order, then ORDER again") << QStringLiteral(" order ") << Ranges { { 10, 5 }, { 22, 5 } };
        // Æ and ø take one UTF-16 unit each, so the match starts at 5; counted in UTF-8 bytes it
        // would start at 7.
        QTest::newRow("letters beyond ASCII in any case")
            << QStringLiteral("Ærø: Prüfung der Lager") << QStringLiteral("PRÜF") << Ranges { { 5, 4 } };
        // The full query stands at 15 to 27. The separate "drawing" at 0 and "order" at 8 stay
        // unmarked, because words are tried only when the whole query is absent.
        QTest::newRow("the whole text first, its words not marked apart")
            << QStringLiteral("drawing order, order drawing") << QStringLiteral("order drawing")
            << Ranges { { 15, 13 } };
        // Ranges come in the order of the text, not of the query: "Order" at 0 precedes "drawing"
        // at 10.
        QTest::newRow("no whole text: each word where it occurs")
            << QStringLiteral("Order the drawing") << QStringLiteral("drawing order") << Ranges { { 0, 5 }, { 10, 7 } };
        // "ab" covers 0 and 1, "bc" covers 1 and 2; they share the b, so one range of length 3
        // results.
        QTest::newRow("words that overlap are marked as one")
            << QStringLiteral("abcd") << QStringLiteral("ab bc") << Ranges { { 0, 3 } };
        QTest::newRow("a single word not in the text")
            << QStringLiteral("Order") << QStringLiteral("drawing") << Ranges {};
        QTest::newRow("blanks find nothing") << QStringLiteral("a b") << QStringLiteral("  ") << Ranges {};
        // The search resumes after a match, so the one at 1 is not reported. The two ranges touch
        // at 2 but stay separate, unlike overlapping ones.
        QTest::newRow("occurrences do not overlap")
            << QStringLiteral("aaaa") << QStringLiteral("aa") << Ranges { { 0, 2 }, { 2, 2 } };
    }

    void find()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(Ranges, ranges);
        QCOMPARE(SearchHighlight::find(text, query), ranges);
    }

    // Offsets refer to the raw text, so escaping has to be done piece by piece around the marks;
    // escaping first would shift them. In the last case { 1, 5 } would end at 6 in a text of 3 and
    // is dropped whole rather than shortened, while { 2, 1 } still marks the c.
    void markupEscapesTheTextAndMarksTheRanges()
    {
        QCOMPARE(SearchHighlight::highlighted(QStringLiteral("R&D <tools> \"B & C\""), QStringLiteral("b & c")),
            QStringLiteral("R&amp;D &lt;tools&gt; &quot;<b>B &amp; C</b>&quot;"));
        // A server's label cannot bring markup of its own: nothing matched, everything escaped.
        QCOMPARE(SearchHighlight::highlighted(QStringLiteral("<img src=x>"), QStringLiteral("zzz")),
            QStringLiteral("&lt;img src=x&gt;"));
        // Ranges that do not fit the text are passed over.
        QCOMPARE(SearchHighlight::markup(QStringLiteral("abc"), { { 1, 5 }, { 2, 1 } }), QStringLiteral("ab<b>c</b>"));
    }

    // cutBefore and cutAfter say on which side an ellipsis is expected, marks how many ranges the
    // snippet carries.
    void snippet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<bool>("cutBefore");
        QTest::addColumn<bool>("cutAfter");
        QTest::addColumn<int>("marks");

        QTest::newRow("short text: all of it")
            << QStringLiteral("Tick it before sending.") << QStringLiteral("tick") << 120 << false << false << 1;
        QTest::newRow("match in the middle") << longInfo() << QStringLiteral("travel card") << 60 << true << true << 1;
        QTest::newRow("match at the start") << longInfo() << QStringLiteral("before the") << 60 << false << true << 1;
        QTest::newRow("match at the end") << longInfo() << QStringLiteral("seen it.") << 60 << true << false << 1;
        QTest::newRow("no match: the start") << longInfo() << QStringLiteral("zzz") << 60 << false << true << 0;
        // The query is 100 characters and the snippet 40, so just a part of the match can be shown
        // and marked, with text missing on both sides.
        QTest::newRow("match longer than the snippet")
            << longInfo() << longInfo().mid(20, 100) << 40 << true << true << 1;
        // With no blank to cut at, the cut has to fall inside the run of x; the match ends the
        // text, so nothing follows it.
        QTest::newRow("a text of one long word") << QString(300, QLatin1Char('x')) + QStringLiteral("needle")
                                                 << QStringLiteral("needle") << 50 << true << false << 1;
        // Each symbol takes two UTF-16 units. Of the 41 allowed, "bolt" uses 4 and leaves 37, an
        // odd number, so filling the limit exactly would split a symbol.
        QTest::newRow("characters outside the basic plane are never parted")
            << QString::fromUtf8("\xF0\x9F\x94\xA7").repeated(100) + QStringLiteral("bolt")
                + QString::fromUtf8("\xF0\x9F\x94\xA7").repeated(100)
            << QStringLiteral("bolt") << 41 << true << true << 1;
    }

    void snippet()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(int, maxChars);
        QFETCH(bool, cutBefore);
        QFETCH(bool, cutAfter);
        QFETCH(int, marks);

        const SearchHighlight::Snippet s = SearchHighlight::snippet(text, query, maxChars);
        QCOMPARE(s.text.startsWith(ELLIPSIS), cutBefore);
        QCOMPARE(s.text.endsWith(ELLIPSIS), cutAfter);
        // The ellipses are taken off before measuring, since maxChars limits the text alone and
        // they come on top of it. What remains must be a verbatim slice of the source.
        QString body = s.text;
        if (cutBefore)
            body.remove(0, ELLIPSIS.size());
        if (cutAfter)
            body.chop(ELLIPSIS.size());
        QVERIFY(body.size() <= maxChars);
        QVERIFY2(text.contains(body), qPrintable(body));
        QVERIFY(wholeCharacters(s.text));
        QCOMPARE(s.ranges.size(), marks);
        // Ranges index the snippet with its leading ellipsis included. An offset not moved along
        // with it would mark the wrong characters, which the two checks below detect.
        for (const Range &r : s.ranges) {
            const QString marked = cut(s.text, r);
            QVERIFY2(!marked.contains(ELLIPSIS), qPrintable(s.text));
            // Contained in the needle rather than equal to it, because a match longer than the
            // snippet is marked only in part.
            QVERIFY2(SearchHighlight::needle(query).contains(marked, Qt::CaseInsensitive), qPrintable(marked));
        }
        // Cut between words where there is a blank to cut at.
        if (cutBefore && text.contains(QLatin1Char(' ')))
            QVERIFY2(text.at(text.indexOf(body) - 1) == QLatin1Char(' '), qPrintable(s.text));
    }

    void snippetMarkupAndTextAgree()
    {
        // The added tail holds literal tags, so a snippet reaching that far also shows that the
        // text's own markup is escaped.
        const QString text = longInfo() + QStringLiteral(" <b>&</b>");
        const QString plain = SearchHighlight::snippetText(text, QStringLiteral("signature"));
        const QString markup = SearchHighlight::snippetMarkup(text, QStringLiteral("signature"));
        QVERIFY(markup.contains(QStringLiteral("<b>signature</b>")));
        QString unmarked = markup;
        // Removes only the marks: a <b> from the text itself would appear as &lt;b&gt; and stay,
        // matching the escaped plain snippet.
        unmarked.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
        QCOMPARE(unmarked, plain.toHtmlEscaped());
    }
};

QTEST_GUILESS_MAIN(TestSearchHighlight)
#include "tst_searchhighlight.moc"
