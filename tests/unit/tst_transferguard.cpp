// How a transfer's limits read in its faults: sizes as people read them, exactly.

#include <QtTest>

#include "services/http/TransferGuard.h"

// Each row gives a byte count and the text TransferGuard::size() must make of it.
class TestTransferGuard : public QObject
{
    Q_OBJECT

private slots:
    void size_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("below a megabyte") << qint64(4096) << "4096 bytes";
        QTest::newRow("whole megabytes") << qint64(200 * 1000 * 1000) << "200 MB";
        QTest::newRow("a part of a megabyte") << qint64(1500 * 1000) << "1.5 MB";
        QTest::newRow("the reply cap, 32 MiB") << qint64(32 * 1024 * 1024) << "32 MiB";
        QTest::newRow("the description cap, 4 MiB") << qint64(4 * 1024 * 1024) << "4 MiB";
        // 1,048,576,000,000 bytes are 1048576 whole MB and also 1000000 whole MiB, so the decimal
        // unit is tried first. The LL keeps the product from overflowing int.
        QTest::newRow("a megabyte and a mebibyte at once") << qint64(1000LL * 1024 * 1024 * 1000) << "1048576 MB";
        // 1,048,577 is a multiple of neither unit, so it is given in MB with one decimal: 1.048577
        // becomes 1.0.
        QTest::newRow("a mebibyte and a bit") << qint64(1024 * 1024 + 1) << "1.0 MB";
        // clang-format on
    }

    void size()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(TransferGuard::size(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestTransferGuard)
#include "tst_transferguard.moc"
