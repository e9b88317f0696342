// Which links of a page go to the system's opener: web and mail addresses do; an address of any
// other scheme, or one that is not a whole web address, is refused with a line that says why,
// and the system never sees it. Links into the server's own web client still show their node.

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "common/EnglishTexts.h"
#include "core/ExternalLinkRule.h"
#include "core/MemorySecretStore.h"
#include "itemrenderers/LinkOpener.h"
#include "preferences/Preferences.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/Link.h"
#include "ui/DocumentOpener.h"

namespace {

// Every scheme a link below names: what reaches the system is recorded, nothing is opened.
const char *const SCHEMES[]
    = { "http", "https", "mailto", "file", "javascript", "ssh", "intent", "data", "smb", "vbscript" };

class SystemOpener : public QObject
{
    Q_OBJECT
public:
    SystemOpener()
    {
        for (const char *scheme : SCHEMES)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
    }
    ~SystemOpener() override
    {
        for (const char *scheme : SCHEMES)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList urls;
public slots:
    void openUrl(const QUrl &url) { urls << url.toString(); }
};

QSharedPointer<Link> webLink(const QString &url)
{
    auto link = Link::create();
    link->setType(QStringLiteral("http"));
    link->setStatus(url);
    link->setLabel(QStringLiteral("Handbook"));
    return link;
}

} // namespace

class TestLinkOpener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(installEnglishTexts(this));
        Preferences::destroyInstanceForTests();
        Preferences::createInstance(std::make_unique<MemorySecretStore>(), QStringLiteral("/nonexistent.xml"))
            ->setUrl(QStringLiteral("http://127.0.0.1:1/sk2/"));
    }

    void webLinks_data()
    {
        QTest::addColumn<QString>("url");
        // The refusal names the scheme ("" when it does not: not a whole address); "-" opens.
        QTest::addColumn<QString>("refusedScheme");
        // clang-format off
        QTest::newRow("https") << "https://www.example.org/handbook?x=1#top" << "-";
        QTest::newRow("http") << "http://erp.example.com/" << "-";
        QTest::newRow("scheme in capitals") << "HTTPS://www.example.org/" << "-";
        QTest::newRow("mailto") << "mailto:quality@example.com?subject=Audit" << "-";
        QTest::newRow("file") << "file:///etc/passwd" << "file";
        QTest::newRow("javascript") << "javascript:alert(1)" << "javascript";
        QTest::newRow("javascript in mixed case") << "JavaScript:alert(document.cookie)" << "javascript";
        QTest::newRow("ssh") << "ssh://attacker@host/" << "ssh";
        QTest::newRow("intent") << "intent://scan/#Intent;scheme=zxing;end" << "intent";
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << "data";
        QTest::newRow("smb") << "smb://10.0.0.1/share" << "smb";
        QTest::newRow("leading blank") << " javascript:alert(1)" << "";
        QTest::newRow("http without host") << "http:/etc/passwd" << "";
        QTest::newRow("no scheme") << "/etc/passwd" << "";
        QTest::newRow("empty") << "" << "";
        // clang-format on
    }

    // The rule and the opener agree: what the rule lets through reaches the system once, as it
    // is; what it refuses never does, and the answer says why in one line.
    void webLinks()
    {
        QFETCH(QString, url);
        QFETCH(QString, refusedScheme);
        SystemOpener system;
        const QString why = ExternalLinkRule::refusal(url);
        const auto link = webLink(url);
        QCOMPARE(LinkOpener::instance()->refusal(link.get()), why);
        QCOMPARE(LinkOpener::instance()->open(link.get(), QString()), why);
        if (refusedScheme == QLatin1String("-")) {
            QCOMPARE(why, QString());
            QCOMPARE(system.urls, QStringList { QUrl(url).toString() });
            return;
        }
        QCOMPARE(system.urls, QStringList());
        QVERIFY(!why.isEmpty());
        QVERIFY(!why.contains(QLatin1Char('\n')));
        if (refusedScheme.isEmpty())
            QCOMPARE(why, QStringLiteral("This link is not a complete web address, so it does not open."));
        else
            QCOMPARE(why,
                QStringLiteral("Only web and e-mail links open here; this one is a “%1:” link.").arg(refusedScheme));
    }

    // The server's own web client is not the system's: its link shows a node whatever its scheme,
    // and is never refused.
    void internalLinksAreNotRefused()
    {
        SystemOpener system;
        for (const QString &url : { QStringLiteral("http://127.0.0.1:1/sk2/flex/Skarnel.php?start=1500"),
                 QStringLiteral("file:///x/flex/Skarnel.php?start=7") }) {
            const auto link = webLink(url);
            QCOMPARE(LinkOpener::instance()->refusal(link.get()), QString());
            QCOMPARE(LinkOpener::instance()->open(link.get(), QString()), QString());
        }
        QCOMPARE(system.urls, QStringList());
    }

    // A scheme in the refusal is printable and short, whatever the server wrote.
    void refusalNamesAShortScheme()
    {
        const QString why = ExternalLinkRule::refusal(QStringLiteral("a%1:x").arg(QString(300, QLatin1Char('b'))));
        QVERIFY(why.size() < 140);
        QVERIFY(why.contains(QStringLiteral("…")));
    }

    // A document goes to the opener as the server's file URL or as its copy kept on the device;
    // a file elsewhere on the device, or a URL of another scheme, is not opened at all.
    void documentsComeFromTheServerOrTheStore()
    {
        QTemporaryDir root;
        OfflinePages::instance()->setRoot(root.path());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("acct/documents")));
        const QString kept = root.filePath(QStringLiteral("acct/documents/Manual.pdf"));
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
        f.close();
        QFile outside(root.path() + QStringLiteral("-outside.pdf"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        const auto removeOutside = qScopeGuard([&] { outside.remove(); });

        SystemOpener system;
        DocumentOpener opener;
        QSignalSpy failed(&opener, &DocumentOpener::failed);
        QSignalSpy finished(&opener, &DocumentOpener::finished);
        const struct
        {
            QString url;
            bool opens;
        } cases[] = {
            { QUrl::fromLocalFile(kept).toString(), true },
            { QStringLiteral("http://127.0.0.1:1/sk2/modules/file/action.php/Manual.pdf?SK_SESSION=s&id=3"), true },
            { QStringLiteral("file:///etc/passwd"), false },
            { QUrl::fromLocalFile(outside.fileName()).toString(), false },
            { QUrl::fromLocalFile(root.filePath(QStringLiteral("acct/documents/../../../etc/passwd"))).toString(),
                false },
            { QStringLiteral("javascript:alert(1)"), false },
        };
        QStringList expected;
        int refused = 0;
        for (const auto &c : cases) {
            opener.open(c.url, QStringLiteral("Manual.pdf"));
            if (c.opens)
                expected << c.url;
            else
                ++refused;
            QCOMPARE(failed.count(), refused);
        }
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(system.urls, expected);
        QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("“file:”")));
    }
};

QTEST_MAIN(TestLinkOpener)
#include "tst_linkopener.moc"
