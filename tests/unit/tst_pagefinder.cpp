// Find on this page: the lines of a process page that hold a text, in the page's order, and
// moving between them.

#include <QtTest>

#include "common/EnglishTexts.h"
#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Treenode.h"
#include "views/PageFinder.h"

using Match = PageFinder::Match;

namespace {

// What a test says of one column. The label and info may carry markup; a text's index in bullets
// is the line number its match reports.
struct Column
{
    QString label;
    QString info;
    QStringList bullets;
};

// Builds the tree a PageFinder reads: a process node whose children are the columns, each with its
// bullets. The finder is given the raw pointer from data(), so a test has to hold the returned
// pointer for as long as the finder has that page.
QSharedPointer<Treenode> makePage(const QList<Column> &columns)
{
    PlainArray children = PlainArray::create();
    for (int c = 0; c < columns.size(); ++c) {
        auto column = Treenode::create();
        column->setId(100 + c);
        column->setLabel(columns.at(c).label);
        column->setInfo(columns.at(c).info);
        PlainArray lines = PlainArray::create();
        for (const QString &text : columns.at(c).bullets) {
            auto bullet = Bullet::create();
            bullet->setLabel(text);
            lines->append(QVariant::fromValue(RecordRef(bullet)));
        }
        column->setBullet(RecordList::wrap(lines));
        children->append(QVariant::fromValue(RecordRef(column)));
    }
    auto node = Treenode::create();
    node->setId(1);
    node->setType(QStringLiteral("process"));
    node->setNode(RecordList::wrap(children));
    return node;
}

// The word drawing is in four lines: column 0's info and second bullet, column 2's headline and
// bullet. Column 1 has none, so a search has to pass over it. The tests' counts and positions rest
// on these words.
QSharedPointer<Treenode> fixture()
{
    return makePage({
        { QStringLiteral("<p>Order</p><p>intake</p>"), QStringLiteral("Check the <b>drawing</b>"),
            { QStringLiteral("Quote within 2 days"), QStringLiteral("Drawing to the customer") } },
        { QStringLiteral("Production"), QString(), { QStringLiteral("Machine the bore"), QStringLiteral("Deburr") } },
        { QStringLiteral("Drawing archive"), QStringLiteral("Kept 10 years"), { QStringLiteral("Scan the drawing") } },
    });
}

// Writes each match as column, kind and line: 0B1 is the second bullet line of the first column.
// The letter is picked by the kind's number, so Headline, Info and BulletLine have to stay 0, 1
// and 2.
QString where(const QList<Match> &matches)
{
    QStringList out;
    for (const Match &m : matches)
        out.append(QStringLiteral("%1%2%3").arg(m.column).arg("HIB"[m.kind]).arg(m.line));
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestPageFinder : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, which compare status() with English texts such as "1 of 4" and
    // "No matches".
    void initTestCase() { QVERIFY(installEnglishTexts(this)); }

    void linesInThePagesOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("matches");

        QTest::newRow("headlines, info lines and bullet lines, column by column") << "drawing"
                                                                                  << "0I0 0B1 2H0 2B0";
        QTest::newRow("letter case ignored, blanks around ignored") << "  DEBURR "
                                                                    << "1B1";
        // The break between the two paragraphs counts as a blank, so a text may run from one into
        // the next.
        QTest::newRow("a headline across its paragraphs") << "order intake"
                                                          << "0H0";
        QTest::newRow("markup is not text") << "<b>"
                                            << "";
        QTest::newRow("the info line's label is not text") << "Info:"
                                                           << "";
        // An empty text is contained in every string, so without a rule of its own it would match
        // each line.
        QTest::newRow("nothing to find") << ""
                                         << "";
    }

    void linesInThePagesOrder()
    {
        QFETCH(QString, text);
        QFETCH(QString, matches);
        const QSharedPointer<Treenode> page = fixture();
        PageFinder finder;
        finder.setPage(page.data());
        finder.setText(text);
        QCOMPARE(where(finder.matches()), matches);
        QCOMPARE(finder.count(), int(finder.matches().size()));
        QCOMPARE(finder.current(), matches.isEmpty() ? -1 : 0);
    }

    void movingRoundTheEnds()
    {
        const QSharedPointer<Treenode> page = fixture();
        PageFinder finder;
        finder.setPage(page.data());
        QCOMPARE(finder.status(), QString());
        QSignalSpy moved(&finder, &PageFinder::currentChanged);
        finder.setText(QStringLiteral("drawing"));
        QCOMPARE(finder.status(), QStringLiteral("1 of 4"));
        finder.next();
        finder.next();
        QCOMPARE(finder.status(), QStringLiteral("3 of 4"));
        QCOMPARE(finder.currentColumn(), 2);
        QCOMPARE(finder.currentKind(), PageFinder::Headline);
        QVERIFY(finder.isCurrent(2, PageFinder::Headline, 0));
        QVERIFY(!finder.isCurrent(0, PageFinder::Info, 0));
        finder.next();
        // The step before went from the third match to the fourth; this one goes round to the
        // first.
        finder.next();
        QCOMPARE(finder.status(), QStringLiteral("1 of 4"));
        finder.previous();
        QCOMPARE(finder.status(), QStringLiteral("4 of 4"));
        QCOMPARE(finder.currentKind(), PageFinder::BulletLine);
        QCOMPARE(finder.currentLine(), 0);
        // One signal for setText(), four for next() and one for previous(), as each of them moved
        // the current match.
        QCOMPARE(moved.size(), 6);

        finder.setText(QStringLiteral("drawingx"));
        QCOMPARE(finder.status(), QStringLiteral("No matches"));
        QCOMPARE(finder.current(), -1);
        QCOMPARE(finder.currentColumn(), -1);
        finder.next(); // nothing to move to
        QCOMPARE(finder.current(), -1);
    }

    // Typing on narrows the lines already found; taking letters back finds afresh; each time the
    // user stays on the line they were on, or goes on to the next that matches.
    void typingKeepsThePlace()
    {
        const QSharedPointer<Treenode> page = fixture();
        PageFinder finder;
        finder.setPage(page.data());
        finder.setText(QStringLiteral("d"));
        // This ends only because the wanted line holds a d and next() goes round through all the
        // matches.
        while (!finder.isCurrent(0, PageFinder::BulletLine, 1))
            finder.next();
        finder.setText(QStringLiteral("dr"));
        QVERIFY(finder.isCurrent(0, PageFinder::BulletLine, 1));
        finder.setText(QStringLiteral("drawing to"));
        QVERIFY(finder.isCurrent(0, PageFinder::BulletLine, 1));
        QCOMPARE(finder.count(), 1);
        // The lines that the longer text ruled out have to be found in the page again. The place
        // is kept by line, not by number: it was the only match and is now the second of four.
        finder.setText(QStringLiteral("drawing"));
        QCOMPARE(finder.count(), 4);
        QVERIFY(finder.isCurrent(0, PageFinder::BulletLine, 1));
        // The current line no longer matches: the next one that does.
        finder.setText(QStringLiteral("drawing a"));
        QVERIFY(finder.isCurrent(2, PageFinder::Headline, 0));

        PageFinder fresh;
        fresh.setPage(page.data());
        // One finder gets the text letter by letter, the other at once; equal results show that
        // narrowing neither loses a line nor keeps one that no longer matches.
        for (const char *text : { "d", "dr", "dra", "draw", "drawi", "drawing" }) {
            fresh.setText(QString::fromLatin1(text));
            PageFinder once;
            once.setPage(page.data());
            once.setText(QString::fromLatin1(text));
            QCOMPARE(where(fresh.matches()), where(once.matches()));
        }
    }

    void startsAtTheColumnInView()
    {
        const QSharedPointer<Treenode> page = fixture();
        PageFinder finder;
        finder.setPage(page.data());
        finder.setOrigin(1);
        finder.setText(QStringLiteral("drawing"));
        QVERIFY(finder.isCurrent(2, PageFinder::Headline, 0));
        finder.setOrigin(3); // past the last column: round to the first match
        // Clearing the text gives up the current line, 2H0, so that the next search starts from
        // the origin and not from the place kept.
        finder.setText(QString());
        finder.setText(QStringLiteral("drawing"));
        QVERIFY(finder.isCurrent(0, PageFinder::Info, 0));
    }

    void anotherPageIsReadAfresh()
    {
        QSharedPointer<Treenode> page = fixture();
        PageFinder finder;
        finder.setPage(page.data());
        finder.setText(QStringLiteral("drawing"));
        QCOMPARE(finder.count(), 4);
        const QSharedPointer<Treenode> other = makePage({ { QStringLiteral("Drawing"), QString(), {} } });
        finder.setPage(other.data());
        // The text was not set again: the finder keeps it and searches the new page at once.
        QCOMPARE(finder.count(), 1);
        QCOMPARE(finder.status(), QStringLiteral("1 of 1"));
        // The page going away leaves nothing to find, and nothing that points into it.
        finder.setPage(nullptr);
        QCOMPARE(finder.count(), 0);
        // The first page is let go while the finder lives on, so the search below must not use
        // anything it read from that page.
        page.reset();
        finder.setText(QStringLiteral("drawin"));
        QCOMPARE(finder.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPageFinder)
#include "tst_pagefinder.moc"
