#include <QTest>

#include "itemrenderers/TileMetrics.h"
#include "itemrenderers/TileStyle.h"
#include "services/valueObjects/Elementstyle.h"
#include "ui/Contrast.h"

// A tile's text colour from its element style: measured against the whole fill (flat, or the
// gradient to the brightened colour), so that it reads at 4.5:1 or says that it cannot.
class TstTileStyle : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Elementstyle::resetCache(); }

    void textColour_data()
    {
        QTest::addColumn<int>("bgColor");
        QTest::addColumn<bool>("depth");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("plate");
        // The luminance rule gave white on pure red (4.0:1); black reads at 5.25:1.
        // clang-format off
        QTest::newRow("red, flat") << 0xff0000 << false << QColor(Qt::black) << false;
        QTest::newRow("navy gradient") << 0x13315c << true << QColor(Qt::white) << false;
        QTest::newRow("orange gradient") << 0xe07a1f << true << QColor(Qt::black) << false;
        QTest::newRow("white, flat") << 0xffffff << false << QColor(Qt::black) << false;
        // The demo's teal tile: over its gradient neither black nor white reaches AA.
        QTest::newRow("teal gradient") << 0x1b6f7a << true << QColor(Qt::white) << true;
        QTest::newRow("teal, flat") << 0x1b6f7a << false << QColor(Qt::white) << false;
        // clang-format on
    }
    void textColour()
    {
        QFETCH(int, bgColor);
        QFETCH(bool, depth);
        QFETCH(QColor, text);
        QFETCH(bool, plate);
        const auto style = Elementstyle::create();
        style->setBgColor(bgColor);
        style->setDepth(depth);
        style->setId(7);
        TileStyle tile;
        tile.setStyleId(7);
        QVERIFY(tile.valid());
        QCOMPARE(tile.textColor(), text);
        QCOMPARE(tile.textNeedsPlate(), plate);
        QCOMPARE(tile.textContrast() >= Contrast::AA_TEXT, !plate);
        // Whatever the fill, the label reads at AA: over the fill, or on its plate.
        if (plate)
            QVERIFY(Contrast::ratio(tile.textColor(), QColor(bgColor)) >= Contrast::AA_TEXT);
        else
            QVERIFY(Contrast::lowestRatio(
                        tile.textColor(), TileMetrics::color(tile.fillStart()), TileMetrics::color(tile.fillEnd()))
                >= Contrast::AA_TEXT);
    }

    void noStyleNoPlate()
    {
        TileStyle tile;
        tile.setStyleId(12345);
        QVERIFY(!tile.valid());
        QVERIFY(!tile.textNeedsPlate());
    }
};

QTEST_MAIN(TstTileStyle)
#include "tst_tilestyle.moc"
