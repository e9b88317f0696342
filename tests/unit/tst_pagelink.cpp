// A link to any page: the launch link a page's share action makes, what the share action does
// with it, and a link for the live session's own server and domain, which only opens its page.

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "core/MemorySecretStore.h"
#include "extensions/DesktopShareExtension.h"
#include "extensions/PageLinkSharer.h"
#include "preferences/LaunchLink.h"
#include "preferences/Preferences.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/User.h"
#include "support/FakeNativeExtension.h"

namespace {

// Ends with a slash because the expected links are made by appending the script's path to it.
const QString SERVER = QStringLiteral("http://127.0.0.1:1/sk2/");

// The least a logon reply needs here: a session identifier, a user with a start node, and
// settings. init() hands it to Preferences to make the session live.
QSharedPointer<LogonResponse> live(int startNode)
{
    auto user = User::create();
    user->setStartNode(startNode);
    auto r = LogonResponse::create();
    r->setSessionId(QStringLiteral("sessA1b2"));
    r->setUserData(user);
    r->setSettings(Settings::create());
    return r;
}

} // namespace

// Preferences is a single shared instance, so init() builds a new one before every test function
// and every data row. A link loaded in one row therefore can't change what the next one starts
// from.
class TestPageLink : public QObject
{
    Q_OBJECT

    Preferences *prefs = nullptr;

private slots:
    void init()
    {
        // The former instance has to go before createInstance makes the next one; prefs is only a
        // pointer to it and is set anew each time.
        Preferences::destroyInstanceForTests();
        prefs = Preferences::createInstance(std::make_unique<MemorySecretStore>(), QStringLiteral("/nonexistent.xml"));
        // The form is filled before the logon response is set, because the session takes its
        // server and domain from the form at that point. Page links are later built from those,
        // not from the form.
        prefs->setUrl(SERVER);
        prefs->setDomain(QStringLiteral("DEMO"));
        prefs->setUsername(QStringLiteral("demo"));
        prefs->setPassword(QStringLiteral("demo"));
        // A session taken over for what the form holds.
        prefs->setLogonResponse(live(1000));
        QVERIFY(prefs->sessionLive());
    }

    void linksRoundTrip_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("login");
        // A negative start stands for a link that names no page.
        QTest::addColumn<int>("start");
        // clang-format off
        QTest::newRow("plain") << "https://docs.example.org/sk2/"
                               << "DEMO"
                               << "" << 1220;
        QTest::newRow("base without its slash") << "https://docs.example.org/sk2"
                                                << "DEMO"
                                                << "anna" << 7;
        QTest::newRow("empty domain") << "http://127.0.0.1:8640/sk2/"
                                      << ""
                                      << "" << 1000;
        // Unescaped, the & and # would cut the domain short, and the login would bring a second
        // login parameter. Both must come back as one value each.
        QTest::newRow("characters that mean something in a query") << "https://docs.example.org/sk2/"
                                                                   << "A&B=C?%+#"
                                                                   << "x&login=root" << 3;
        QTest::newRow("letters beyond ASCII") << "https://docs.example.org/sk2/"
                                              << "Nørrebro Müller"
                                              << "" << 42;
        QTest::newRow("no page") << "https://docs.example.org/sk2/"
                                 << "DEMO"
                                 << "" << -1;
        // clang-format on
    }
    void linksRoundTrip()
    {
        QFETCH(QString, base);
        QFETCH(QString, domain);
        QFETCH(QString, login);
        QFETCH(int, start);
        // build() and parse() are checked against each other, so the rows don't depend on how a
        // character is escaped, only on its coming back the same.
        const LaunchLink link = LaunchLink::parse(LaunchLink::build(base, domain, login, start));
        QVERIFY(link.isUsable());
        // The parsed base ends with a slash whether or not the given one did.
        QCOMPARE(link.base(), base.endsWith('/') ? base : base + '/');
        QCOMPARE(link.domain(), domain);
        QCOMPARE(link.login(), login);
        QCOMPARE(link.hasStart(), start >= 0);
        // start() is read only when the link has one; for -1 the check of hasStart() is enough.
        if (start >= 0)
            QCOMPARE(link.start(), start);
    }

    void aPageLinkNamesTheSessionsServerAndDomainAndNoLogin()
    {
        // The login parameter is present but empty, so whoever opens the link logs on under their
        // own name.
        QCOMPARE(prefs->pageLink(1220), SERVER + QStringLiteral("flex/Skarnel.php?domain=DEMO&login=&start=1220"));
        // Edits of the form wait for the next logon; the session's page still has its link.
        prefs->setUrl(QStringLiteral("https://elsewhere.example.org/sk2/"));
        // From here on the form and the session disagree, and the link must still name the
        // session's domain.
        prefs->setDomain(QStringLiteral("OTHER"));
        QCOMPARE(prefs->pageLink(1220), SERVER + QStringLiteral("flex/Skarnel.php?domain=DEMO&login=&start=1220"));
        // User name and password are both "demo" in lower case. The search respects case, so the
        // domain DEMO in the link doesn't trip it.
        QVERIFY(!prefs->pageLink(1220).contains(QLatin1String("demo")));
        // 0 is no page to link to, and the result is an empty text rather than a link without a
        // start.
        QVERIFY(prefs->pageLink(0).isEmpty());
    }

    void aLinkForTheLiveSessionOnlyOpensItsPage_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("opened"); // -1: the link waits for the session's end
        // clang-format off
        QTest::newRow("a shared page link") << SERVER + "flex/Skarnel.php?domain=DEMO&login=&start=1220" << 1220;
        // Server and domain decide whether a link belongs to the session; the login doesn't. The
        // page opens and the user name stays "demo".
        QTest::newRow("another user's login")
            << SERVER + "flex/Skarnel.php?domain=DEMO&login=jmueller&start=1334" << 1334;
        // The scheme in capitals still means the same server, so addresses can't be compared as
        // plain text.
        QTest::newRow("the server written otherwise")
            << "HTTP://127.0.0.1:1/sk2/flex/Skarnel.php?domain=DEMO&login=&start=5" << 5;
        // A link without a start is announced as page 0, which is why the column needs -1 for
        // "nothing opened".
        QTest::newRow("no page: the start node") << SERVER + "flex/Skarnel.php?domain=DEMO&login=" << 0;
        QTest::newRow("another domain") << SERVER + "flex/Skarnel.php?domain=OTHER&login=&start=1220" << -1;
        QTest::newRow("another server") << "http://127.0.0.2:1/sk2/flex/Skarnel.php?domain=DEMO&login=&start=1220"
                                        << -1;
        // Host and port match, but the directory is another one, so this counts as a different
        // server.
        QTest::newRow("another path on the server")
            << "http://127.0.0.1:1/sk3/flex/Skarnel.php?domain=DEMO&login=&start=1" << -1;
    }
    void aLinkForTheLiveSessionOnlyOpensItsPage()
    {
        QFETCH(QString, link);
        // clang-format on
        QFETCH(int, opened);
        QSignalSpy pages(prefs, &Preferences::pageLinkOpened);
        // Kept from before the link is loaded, to show that the same session goes on and was not
        // replaced by another live one.
        const QString session = prefs->sessionID();
        prefs->loadFromUrl(link);
        QCOMPARE(prefs->sessionID(), session);
        QVERIFY(prefs->sessionLive());
        // Holds for the rows that wait as well: a link for another server must not touch the form
        // while the session lives.
        QCOMPARE(prefs->url(), SERVER);
        QCOMPARE(prefs->username(), QStringLiteral("demo"));
        QCOMPARE(prefs->password(), QStringLiteral("demo"));
        if (opened >= 0) {
            QCOMPARE(pages.count(), 1);
            QCOMPARE(pages.first().first().toInt(), opened);
            QVERIFY(prefs->linkNotice().isEmpty());
        } else {
            QCOMPARE(pages.count(), 0);
            QVERIFY(!prefs->linkNotice().isEmpty()); // the staged-link rules
        }
        // Neither asks for a logon now.
        QVERIFY(!prefs->loadAndCheckPreferences());
    }

    void withoutASessionALinkFillsTheForm()
    {
        // Ends the session that init() set up. The same kind of link now goes into the form and no
        // page is announced; its empty login replaces the "demo" that stood there.
        prefs->loggedOff();
        QSignalSpy pages(prefs, &Preferences::pageLinkOpened);
        prefs->loadFromUrl(SERVER + "flex/Skarnel.php?domain=DEMO&login=&start=1220");
        QCOMPARE(pages.count(), 0);
        QCOMPARE(prefs->username(), QString());
        QCOMPARE(prefs->currentPage(), 1220);
    }

    void sharingPutsTheLinkOnTheClipboardAndOpensTheSheet()
    {
        // The fake goes in before the sharer is made, so that no real share sheet can open. Its
        // recorded calls and its failure text are static and are reset first.
        FakeNativeExtension::install();
        FakeNativeExtension::clearCalls();
        FakeNativeExtension::failCallsWith(QString());
        PageLinkSharer sharer;
        const QString link = prefs->pageLink(1220);
        QVERIFY(sharer.share(link, QStringLiteral("Non-conformance & CAPA")));
        QCOMPARE(QGuiApplication::clipboard()->text(), link);
        QCOMPARE(FakeNativeExtension::created().last().first, QString::fromLatin1(PageLinkSharer::SHARE_ID));
        QCOMPARE(FakeNativeExtension::calls().size(), 1);
        QCOMPARE(FakeNativeExtension::calls().first().function, QStringLiteral("share"));
        // The link comes first and the title second, and the & in the title is passed on as it is.
        QCOMPARE(FakeNativeExtension::calls().first().args, QStringList({ link, "Non-conformance & CAPA" }));

        // A sheet that fails, or none at all: the link is on the clipboard all the same.
        QGuiApplication::clipboard()->clear();
        // From here each call to the fake fails with this text. The clipboard was emptied first,
        // so the link found there later can't be left over from the first share.
        FakeNativeExtension::failCallsWith(QStringLiteral("no app takes text"));
        // Must stand before the call that warns. It also demands the warning: the test fails if
        // none matches.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no app takes text")));
        // Returns true although the sheet fails, because the link was copied; the failure is found
        // in lastError().
        QVERIFY(sharer.share(link, QString()));
        QCOMPARE(sharer.lastError(), QStringLiteral("no app takes text"));
        QCOMPARE(QGuiApplication::clipboard()->text(), link);
        FakeNativeExtension::failCallsWith(QString());
        FakeNativeExtension::setAvailable(false);
        QGuiApplication::clipboard()->clear();
        QVERIFY(sharer.share(link, QString()));
        QCOMPARE(QGuiApplication::clipboard()->text(), link);
        FakeNativeExtension::setAvailable(true);

        FakeNativeExtension::clearCalls();
        // An empty link is the case that returns false, and the native side isn't called for it.
        QVERIFY(!sharer.share(QString(), QString()));
        QVERIFY(FakeNativeExtension::calls().isEmpty());
        // Takes the fake out again, so that it doesn't serve the tests that follow.
        NativeExtension::setFactory({});
    }

    void theDesktopSheetIsAMailWithTheLink()
    {
        // The title holds "&to=", which would add a recipient if it went into the address
        // unescaped, and the link has & signs of its own.
        const QUrl url
            = DesktopShareExtension::mailUrl(QStringLiteral("http://h/sk2/flex/Skarnel.php?domain=D&login=&start=1"),
                QStringLiteral("R&D?&to=someone@example.org"));
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QVERIFY(url.path().isEmpty()); // no recipient
        const QUrlQuery query(url);
        // Exactly subject and body: an & that slipped through would show up as a further item.
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            QStringLiteral("R&D?&to=someone@example.org"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
            QStringLiteral("http://h/sk2/flex/Skarnel.php?domain=D&login=&start=1"));
    }
};

// The clipboard needs a QGuiApplication, which this macro creates.
QTEST_MAIN(TestPageLink)
#include "tst_pagelink.moc"
