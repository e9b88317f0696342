// Tile backgrounds in a real window: tiles that look alike share one bitmap, a tile that looks
// different gets its own, and a bitmap goes with the last tile that shows it.

#include <QQuickWindow>
#include <QtTest>

#include "itemrenderers/BitmapCache.h"
#include "itemrenderers/TileBackground.h"

class TestTileBackground : public QObject
{
    Q_OBJECT

private slots:
    void tilesThatLookAlikeShareABitmap();
    void paintsTheDrawingItWasGiven();

private:
    TileBackground *tile(QQuickWindow *window, const QColor &fill, qreal width)
    {
        auto *t = new TileBackground(window->contentItem());
        t->setSize(QSizeF(width, 60));
        t->setLineColor(Qt::black);
        t->setFillStart(fill);
        t->setFillEnd(fill.lighter(150));
        t->setRadius(8);
        t->setUnit(1);
        t->setOutlineWidth(2);
        return t;
    }
};

void TestTileBackground::tilesThatLookAlikeShareABitmap()
{
    QQuickWindow window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int before = BitmapCache::size();

    QList<TileBackground *> red { tile(&window, Qt::red, 100), tile(&window, Qt::red, 100),
        tile(&window, Qt::red, 100) };
    TileBackground *blue = tile(&window, Qt::blue, 100);
    TileBackground *wider = tile(&window, Qt::red, 120);
    window.grabWindow();
    QCOMPARE(BitmapCache::size() - before, 3);

    delete red.takeFirst();
    delete red.takeFirst();
    window.grabWindow();
    QCOMPARE(BitmapCache::size() - before, 3);
    delete red.takeFirst();
    window.grabWindow();
    QCOMPARE(BitmapCache::size() - before, 2);

    // Restyled like the wider one and given its width: the two share, and the blue bitmap goes.
    blue->setFillStart(Qt::red);
    blue->setFillEnd(QColor(Qt::red).lighter(150));
    blue->setWidth(120);
    window.grabWindow();
    QCOMPARE(BitmapCache::size() - before, 1);

    delete blue;
    delete wider;
    window.grabWindow();
    QCOMPARE(BitmapCache::size() - before, 0);
}

void TestTileBackground::paintsTheDrawingItWasGiven()
{
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TileBackground *t = tile(&window, QColor(0x20, 0x40, 0x60), 200);
    t->setFillEnd(QColor(0x20, 0x40, 0x60));
    t->setHeight(100);
    const QImage shot = window.grabWindow();
    const qreal ratio = shot.devicePixelRatio();
    QCOMPARE(shot.pixelColor(QPoint(100, 50) * ratio), QColor(0x20, 0x40, 0x60));
    // The outline centred on the rectangle 2 in from the edges: black on pixel 2 of the top edge.
    QCOMPARE(shot.pixelColor(QPoint(100, 2) * ratio), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(QPoint(0, 0) * ratio), QColor(Qt::white));
}

QTEST_MAIN(TestTileBackground)
#include "tst_tilebackground.moc"
