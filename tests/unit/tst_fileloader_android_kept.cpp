// The Android variant opening a document kept offline: the kept copy's file URL goes through the
// same road as a download (into the folder the viewers are shared), so the viewer gets the
// document without the server.

#include "extensions/FileLoaderController.h"

#include "support/FakeNativeExtension.h"
#include "support/FileLoaderTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

class TestFileLoaderAndroidKept : public QObject
{
    Q_OBJECT

private slots:
    void aKeptDocumentOpensFromTheDevice()
    {
        FakeNativeExtension::install();
        QTemporaryDir store;
        const QString kept = store.filePath(QStringLiteral("8004.pdf"));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 kept copy");
        file.close();

        FileLoaderController *loader = FileLoaderController::getInstance();
        FileLoaderEvents events(loader);
        loader->openActivity(QNetworkRequest(QUrl::fromLocalFile(kept)), QStringLiteral("Quality manual.pdf"));
        QVERIFY(events.waitForComplete());
        QCOMPARE(events.list(), QStringList { "complete" });
        QCOMPARE(FakeNativeExtension::calls().size(), 1);
        const auto call = FakeNativeExtension::calls().first();
        QCOMPARE(call.function, QStringLiteral("openActivity"));
        QCOMPARE(QUrl(call.args.at(0)).toLocalFile(),
            QDir::homePath() + QStringLiteral("/dk.skarnel.temp/Quality manual.pdf"));
        QCOMPARE(call.fileContent, QByteArray("%PDF-1.4 kept copy"));
        QVERIFY(QFile::exists(kept)); // the kept copy stays in the store
    }
};

QTEST_MAIN(TestFileLoaderAndroidKept)
#include "tst_fileloader_android_kept.moc"
