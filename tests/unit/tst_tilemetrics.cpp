/*
 * Checks the static functions of TileMetrics against tables of values worked out by hand. A slot
 * whose name ends in _data fills the table, and Qt Test then calls the slot of the same name once
 * per row, which fetches its columns by name, calls TileMetrics and compares. gradientLine() has
 * no table and checks one line directly. The slots share no state, so rows can be added or
 * reordered freely, but a value streamed into a row must have exactly the type its column was
 * declared with.
 */
#include <QtTest>

#include "itemrenderers/TileMetrics.h"

class TstTileMetrics : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test forgets these patterns when a test function ends, so they are set here, before each
    // row, and not once at the start. The pattern matches any text: whatever warning a row causes
    // fails that row.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void luminanceAndTextColour_data();
    void luminanceAndTextColour();
    void gradientEnds_data();
    void gradientEnds();
    void backgroundRect_data();
    void backgroundRect();
    void roundness_data();
    void roundness();
    void iconPlacement_data();
    void iconPlacement();
    void activeLink_data();
    void activeLink();
    void infoAndLinkLines_data();
    void infoAndLinkLines();
    void gradientLine();
    void internalLinks_data();
    void internalLinks();
};

void TstTileMetrics::luminanceAndTextColour_data()
{
    QTest::addColumn<int>("rgb");
    // The column is unsigned, hence the u suffix on the values below: a plain int in this place
    // would not match the column's type.
    QTest::addColumn<uint>("luminance");
    QTest::addColumn<int>("textColor");
    // 0.299*128 + 0.587*128 + 0.114*128 lands just below 128 in double precision.
    // clang-format off
    QTest::newRow("mid grey 128") << 0x808080 << 127u << 0xFFFFFF;
    QTest::newRow("grey 129") << 0x818181 << 129u << 0x000000;
    QTest::newRow("white") << 0xFFFFFF << 255u << 0x000000;
    QTest::newRow("black") << 0x000000 << 0u << 0xFFFFFF;
    QTest::newRow("pure red") << 0xFF0000 << 76u << 0xFFFFFF;
    // The fraction is cut off, not rounded: 0.587 * 255 = 149.685 gives 149. Red is 0.299 * 255 =
    // 76.245 and blue 0.114 * 255 = 29.07, both dark enough for white text.
    QTest::newRow("pure green") << 0x00FF00 << 149u << 0x000000;
    QTest::newRow("pure blue") << 0x0000FF << 29u << 0xFFFFFF;
    // The literal does not fit a signed int, so the cast makes it a negative number. The result
    // must still be that of 0x818181, which means the top byte may not leak into the red channel.
    QTest::newRow("alpha byte ignored") << int(0xFF818181) << 129u << 0x000000;
    // clang-format on
}

void TstTileMetrics::luminanceAndTextColour()
{
    QFETCH(int, rgb);
    QFETCH(uint, luminance);
    QFETCH(int, textColor);
    QCOMPARE(TileMetrics::luminance(rgb), luminance);
    QCOMPARE(TileMetrics::textColor(rgb), textColor);
}

void TstTileMetrics::gradientEnds_data()
{
    QTest::addColumn<int>("bgColor");
    QTest::addColumn<bool>("depth");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // clang-format off
    QTest::newRow("light grey capped at white") << 0xF0F0F0 << true << 0xF0F0F0 << 0xFFFFFF;
    // Each channel gains 60, which is 0x3C: 0x10 becomes 0x4C, 0x20 becomes 0x5C and 0x30 becomes
    // 0x6C.
    QTest::newRow("dark blue brightened by 60") << 0x102030 << true << 0x102030 << 0x4C5C6C;
    // The cap works per channel: red 224 + 60 = 284 stops at 255, while green and blue still gain
    // their full 60. Without it the sum would carry out of the red byte.
    QTest::newRow("one channel capped") << 0xE01020 << true << 0xE01020 << 0xFF4C5C;
    QTest::newRow("flat fill") << 0x102030 << false << 0x102030 << 0x102030;
    // clang-format on
}

void TstTileMetrics::gradientEnds()
{
    QFETCH(int, bgColor);
    QFETCH(bool, depth);
    QFETCH(int, start);
    QFETCH(int, end);
    QCOMPARE(TileMetrics::gradientStart(bgColor), start);
    QCOMPARE(TileMetrics::gradientEnd(bgColor, depth), end);
    // The shifts bind tighter than the masks, so this takes red from bits 16 to 23, green from 8
    // to 15 and blue from 0 to 7, and expects an opaque colour.
    QCOMPARE(TileMetrics::color(end), QColor(end >> 16 & 0xFF, end >> 8 & 0xFF, end & 0xFF));
}

void TstTileMetrics::backgroundRect_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<QRectF>("rect");
    // clang-format off
    QTest::newRow("100 x 50") << 100.0 << 50.0 << QRectF(2, 2, 96, 46);
    // 3 - 4 would be -1, so the size stops at 0; the corner stays at 2, 2.
    QTest::newRow("narrower than the outline") << 3.0 << 3.0 << QRectF(2, 2, 0, 0);
    // clang-format on
}

void TstTileMetrics::backgroundRect()
{
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    QFETCH(QRectF, rect);
    QCOMPARE(TileMetrics::backgroundRect(width, height), rect);
}

void TstTileMetrics::roundness_data()
{
    QTest::addColumn<int>("densityClass");
    QTest::addColumn<int>("roundness");
    // clang-format off
    QTest::newRow("240") << 240 << 24;
    QTest::newRow("320") << 320 << 32;
    // A tenth of the density class as a whole number: 165 / 10 = 16.5 becomes 16.
    QTest::newRow("fraction dropped") << 165 << 16;
    // clang-format on
}

void TstTileMetrics::roundness()
{
    QFETCH(int, densityClass);
    QFETCH(int, roundness);
    QCOMPARE(TileMetrics::roundness(densityClass), roundness);
}

void TstTileMetrics::iconPlacement_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<qreal>("x");
    QTest::addColumn<qreal>("y");
    QTest::addColumn<qreal>("rotation");
    // clang-format off
    QTest::newRow("bottom") << "bottom" << true << 84.0 << 84.0 << 0.0;
    // The same on the right edge: x is 200 - 16 = 184, y is (100 - 32) / 2 = 34, and the icon is
    // turned as well.
    QTest::newRow("right") << "right" << true << 184.0 << 34.0 << 30.0;
    QTest::newRow("other value") << "left" << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("case matters") << "Right" << false << 0.0 << 0.0 << 0.0;
    // clang-format on
}

void TstTileMetrics::iconPlacement()
{
    QFETCH(QString, position);
    QFETCH(bool, moved);
    QFETCH(qreal, x);
    QFETCH(qreal, y);
    QFETCH(qreal, rotation);
    const QVariantMap p = TileMetrics::iconPlacement(position, 200, 100, 32, 32);
    QCOMPARE(p.value(QStringLiteral("moved")).toBool(), moved);
    QCOMPARE(p.value(QStringLiteral("rotation")).toReal(), rotation);
    // For a position that moves nothing, the x and y columns are mere fillers. The map must then
    // lack both keys, so that a caller cannot take 0, 0 for a real place.
    if (moved) {
        QCOMPARE(p.value(QStringLiteral("x")).toReal(), x);
        QCOMPARE(p.value(QStringLiteral("y")).toReal(), y);
    } else {
        QVERIFY(!p.contains(QStringLiteral("x")));
        QVERIFY(!p.contains(QStringLiteral("y")));
    }
}

void TstTileMetrics::activeLink_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<int>("active");
    // clang-format off
    QTest::newRow("file, other, http: http wins") << QStringList{"file", "mail", "http"} << 2;
    QTest::newRow("http, file: file wins") << QStringList{"http", "file"} << 1;
    QTest::newRow("linkfile then unknown types") << QStringList{"linkfile", "ftp", ""} << 0;
    // Types are matched with their case, so "HTTP" is not openable, and -1 stands for no active
    // link.
    QTest::newRow("none openable") << QStringList{"mail", "HTTP", ""} << -1;
    QTest::newRow("no links") << QStringList{} << -1;
    // clang-format on
}

void TstTileMetrics::activeLink()
{
    QFETCH(QStringList, types);
    QFETCH(int, active);
    QCOMPARE(TileMetrics::activeLinkIndex(types), active);
}

void TstTileMetrics::infoAndLinkLines_data()
{
    QTest::addColumn<QVariant>("info");
    QTest::addColumn<QString>("infoLine");
    // clang-format off
    QTest::newRow("raw text kept") << QVariant(QStringLiteral("<p>Ask &amp; act</p>"))
                                   << QStringLiteral("Info: <p>Ask &amp; act</p>");
    QTest::newRow("empty hides") << QVariant(QString(QLatin1String(""))) << QString();
    QTest::newRow("absent hides") << QVariant() << QString();
    // clang-format on
}

void TstTileMetrics::infoAndLinkLines()
{
    QFETCH(QVariant, info);
    QFETCH(QString, infoLine);
    QCOMPARE(TileMetrics::infoText(info), infoLine);
    QCOMPARE(TileMetrics::infoText(info).isEmpty(), infoLine.isEmpty());
    QCOMPARE(TileMetrics::linkText(QStringLiteral("Manual.pdf")), QStringLiteral("Link: Manual.pdf"));
}

void TstTileMetrics::gradientLine()
{
    const QLineF line = TileMetrics::gradientLine(100, 50);
    QCOMPARE(line.center(), QPointF(50, 25));
    QCOMPARE(line.length(), 100.0);
    // With the centre at 50, 25 and length 100, the line runs from about 25, -18.3 to 75, 68.3, so
    // both ends lie outside the 100 x 50 tile.
    QCOMPARE(line.angle(), 300.0); // QLineF counts counter-clockwise with y up: 60 degrees down
}

void TstTileMetrics::internalLinks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("id");
    const QString page = QStringLiteral("http://docs.example.com/sk2/flex/Skarnel.php");
    // clang-format off
    QTest::newRow("start 42") << page + "?domain=d&start=42" << "node" << 42;
    QTest::newRow("start first") << page + "?start=7&login=x" << "node" << 7;
    QTest::newRow("without start") << page + "?domain=d" << "none" << 0;
    // A start parameter without a value counts as missing, whether or not the '=' is there.
    QTest::newRow("empty start") << page + "?start=" << "none" << 0;
    QTest::newRow("start without value") << page + "?start" << "none" << 0;
    QTest::newRow("no query") << page << "none" << 0;
    QTest::newRow("start 0") << page + "?start=0" << "node" << 0;
    // The kind depends on start having some value, not on its being a number. Text that does not
    // convert gives id 0, the same as a real start=0.
    QTest::newRow("start no number") << page + "?start=abc" << "node" << 0;
    QTest::newRow("fraction dropped") << page + "?start=12.9" << "node" << 12;
    // 99999999999 is beyond a 32-bit int and must give 0, not the low bits of the number.
    QTest::newRow("out of range") << page + "?start=99999999999" << "node" << 0;
    // A page counts as internal when its address has both parts, with their case as written; a
    // start parameter alone does not make it so.
    QTest::newRow("Skarnel without flex") << "http://example.com/Skarnel.php?start=4" << "external" << 0;
    QTest::newRow("other letter case") << "http://example.com/FLEX/skarnel.php?start=4" << "external" << 0;
    QTest::newRow("plain web link") << "https://www.example.org/handbook" << "external" << 0;
}

void TstTileMetrics::internalLinks()
{
    QFETCH(QString, url);
    // clang-format on
    QFETCH(QString, kind);
    QFETCH(int, id);
    const QVariantMap link = TileMetrics::internalLink(url);
    QCOMPARE(link.value(QStringLiteral("kind")).toString(), kind);
    // The id key exists for nodes alone, so "none" and "external" are checked for its absence.
    if (kind == QLatin1String("node"))
        QCOMPARE(link.value(QStringLiteral("id")).toInt(), id);
    else
        QVERIFY(!link.contains(QStringLiteral("id")));
}

QTEST_APPLESS_MAIN(TstTileMetrics)
#include "tst_tilemetrics.moc"
