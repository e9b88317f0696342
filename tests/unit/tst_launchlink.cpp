/*
 * Feeds tables of links and addresses to the link parser and to the server address check, and
 * compares each result with the row's expected columns. Qt Test pairs a slot with the slot of the
 * same name ending in _data: the data slot fills the table first, then the test slot runs once per
 * row. The rows share no state, so their order is free and a failure is reported under its row
 * name. Both tables matter together, since a link can be well formed and still name a server that
 * is refused.
 */
#include <QtTest>

#include "preferences/LaunchLink.h"
#include "preferences/ServerAddress.h"

// Makes the enum a type that a test data column can hold. It has to stand outside the class and
// ahead of the first use as a column type.
Q_DECLARE_METATYPE(LaunchLink::Kind)

// Launch links and server addresses as they come from outside: one table of good and bad ones each.
class TestLaunchLink : public QObject
{
    Q_OBJECT
private slots:
    // For Ignored rows the columns after the kind are fillers, as the test returns before it
    // compares them. For BadServer rows they count.
    void parse_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<LaunchLink::Kind>("kind");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("hasStart");
        QTest::addColumn<int>("start");

        using K = LaunchLink::Kind;
        // clang-format off
        QTest::newRow("full") << "http://srv/sk2/flex/Skarnel.php?domain=ACME&login=anna&start=42" << K::Usable
                              << "http://srv/sk2/"
                              << "ACME"
                              << "anna" << true << 42;
        QTest::newRow("https, port") << "https://srv.example:8443/sk2/flex/Skarnel.php?domain=A&login=b" << K::Usable
                                     << "https://srv.example:8443/sk2/"
                                     << "A"
                                     << "b" << false << 0;
        QTest::newRow("no start") << "http://srv/sk2/flex/Skarnel.php?domain=ACME&login=anna" << K::Usable
                                  << "http://srv/sk2/"
                                  << "ACME"
                                  << "anna" << false << 0;
        // A start that is present but unreadable gives hasStart true with 0, unlike the row
        // before, where no start gives false with 0.
        QTest::newRow("start not a number")
            << "http://srv/sk2/flex/Skarnel.php?domain=&login=anna&start=abc" << K::Usable << "http://srv/sk2/"
            << ""
            << "anna" << true << 0;
        // Cut, not rounded: 12.9 gives 12, not 13.
        QTest::newRow("start fraction cut")
            << "http://srv/sk2/flex/Skarnel.php?domain=D&login=u&start=12.9" << K::Usable << "http://srv/sk2/"
            << "D"
            << "u" << true << 12;
        // 1e12 is above 2147483647, the largest 32-bit int; the expected answer is 0, neither a
        // clamped nor a wrapped number.
        QTest::newRow("start out of range")
            << "http://srv/sk2/flex/Skarnel.php?domain=D&login=u&start=1e12" << K::Usable << "http://srv/sk2/"
            << "D"
            << "u" << true << 0;
        // Present but empty is enough for a usable link; a missing name is not, see "no domain"
        // below.
        QTest::newRow("empty values count")
            << "http://srv/sk2/flex/Skarnel.php?domain=&login=" << K::Usable << "http://srv/sk2/"
            << ""
            << "" << false << 0;
        QTest::newRow("parameter without =")
            << "http://srv/sk2/flex/Skarnel.php?domain&login=u" << K::Usable << "http://srv/sk2/"
            << ""
            << "u" << false << 0;
        // The query has to be split at & before the values are decoded: decoded first, R%26D would
        // fall apart into R and D. The bytes C3 A9 together are one é in UTF-8, and the plus does
        // not turn into a space.
        QTest::newRow("percent decoded, plus kept")
            << "http://srv/sk2/flex/Skarnel.php?domain=R%26D&login=ren%C3%A9+b&start=3" << K::Usable
            << "http://srv/sk2/"
            << "R&D" << QString::fromUtf8("rené+b") << true << 3;
        // The login is "u", not "u?start=9", and the start behind the second question mark is not
        // seen, hence hasStart false.
        QTest::newRow("second question mark ends query")
            << "http://srv/sk2/flex/Skarnel.php?domain=D&login=u?start=9" << K::Usable << "http://srv/sk2/"
            << "D"
            << "u" << false << 0;
        // With no page name to cut off, the base is all that precedes the question mark.
        QTest::newRow("without the page") << "http://srv/sk2/?domain=D&login=u" << K::Usable << "http://srv/sk2/"
                                          << "D"
                                          << "u" << false << 0;

        QTest::newRow("no domain") << "http://srv/sk2/flex/Skarnel.php?login=anna&start=3" << K::Ignored << ""
                                   << ""
                                   << "" << false << 0;
        QTest::newRow("no login") << "http://srv/sk2/flex/Skarnel.php?domain=D" << K::Ignored << ""
                                  << ""
                                  << "" << false << 0;
        QTest::newRow("no query") << "http://srv/sk2/flex/Skarnel.php" << K::Ignored << ""
                                  << ""
                                  << "" << false << 0;
        // One broken escape drops the whole link, though the login is fine; the raw text is not
        // taken as the value.
        QTest::newRow("bad escape") << "http://srv/sk2/flex/Skarnel.php?domain=%zz&login=anna" << K::Ignored << ""
                                    << ""
                                    << "" << false << 0;
        QTest::newRow("cut escape") << "http://srv/sk2/flex/Skarnel.php?domain=D&login=anna%4" << K::Ignored << ""
                                    << ""
                                    << "" << false << 0;
        // A valid escape, but byte C3 opens a two-byte UTF-8 character whose second byte is
        // absent.
        QTest::newRow("bad utf-8") << "http://srv/sk2/flex/Skarnel.php?domain=%C3&login=anna" << K::Ignored << ""
                                   << ""
                                   << "" << false << 0;
        QTest::newRow("empty") << "" << K::Ignored << ""
                               << ""
                               << "" << false << 0;

        // Domain and login are there, but the server is none the client may talk to.
        QTest::newRow("javascript") << "javascript:alert(1)//flex/Skarnel.php?domain=D&login=u" << K::BadServer
                                    << "javascript:alert(1)//"
                                    << "D"
                                    << "u" << false << 0;
        QTest::newRow("file") << "file:///etc/flex/Skarnel.php?domain=D&login=u" << K::BadServer << "file:///etc/"
                              << "D"
                              << "u" << false << 0;
        QTest::newRow("no host") << "http:///sk2/flex/Skarnel.php?domain=D&login=u" << K::BadServer << "http:///sk2/"
                                 << "D"
                                 << "u" << false << 0;
        // Nothing precedes the question mark, so the base is empty and cannot name a server.
        QTest::newRow("no base") << "?domain=D&login=u" << K::BadServer << ""
                                 << "D"
                                 << "u" << false << 0;
        // The newline stays in the reported base; it is not stripped to make the address pass.
        QTest::newRow("control character") << QStringLiteral("http://srv/s\nk2/flex/Skarnel.php?domain=D&login=u")
                                           << K::BadServer << QStringLiteral("http://srv/s\nk2/") << "D"
                                           << "u" << false << 0;
        // clang-format on
    }
    void parse()
    {
        QFETCH(QString, link);
        const LaunchLink parsed = LaunchLink::parse(link);
        QTEST(parsed.kind(), "kind");
        // Stands before the early return so that it also covers Ignored links.
        QCOMPARE(parsed.isUsable(), parsed.kind() == LaunchLink::Kind::Usable);
        if (parsed.kind() == LaunchLink::Kind::Ignored)
            return;
        QTEST(parsed.base(), "base");
        QTEST(parsed.domain(), "domain");
        QTEST(parsed.login(), "login");
        QTEST(parsed.hasStart(), "hasStart");
        QTEST(parsed.start(), "start");
        // Present values are strings, never null ones (which would go out as nil).
        QVERIFY(!parsed.domain().isNull() && !parsed.login().isNull());
        // A refused server gives no host, even where its base has text.
        QCOMPARE(parsed.host().isEmpty(), !parsed.isUsable());
    }

    void serverAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("host");
        // clang-format off
        QTest::newRow("http") << "http://srv/sk2/" << true << "srv";
        QTest::newRow("https with port") << "https://docs.example.org:8443/sk2" << true << "docs.example.org:8443";
        QTest::newRow("capital scheme") << "HTTP://srv/sk2/" << true << "srv";
        QTest::newRow("IPv4") << "http://127.0.0.1:8640/sk2/" << true << "127.0.0.1:8640";
        QTest::newRow("IPv6") << "http://[::1]:8640/sk2/" << true << "[::1]:8640";
        // The brackets go when no port follows; with a port, as in the row above, they stay and
        // set the address's colons apart from the port's.
        QTest::newRow("IPv6 without port") << "http://[::1]/sk2/" << true << "::1";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("file") << "file:///etc/passwd" << false << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << false << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false << "";
        QTest::newRow("ftp") << "ftp://srv/sk2/" << false << "";
        QTest::newRow("no scheme") << "srv/sk2/" << false << "";
        QTest::newRow("no host") << "http:///sk2/" << false << "";
        QTest::newRow("newline") << QStringLiteral("http://srv/sk2/\n") << false << "";
        // The NUL is joined as a QChar because "\0" directly followed by the 2 in one literal
        // would be read as the octal escape \02.
        QTest::newRow("NUL") << QStringLiteral("http://srv/sk") + QChar(0) + QStringLiteral("2/") << false << "";
        QTest::newRow("DEL") << QStringLiteral("http://srv/sk\x7f/") << false << "";
        // U+2028 lies far above the ASCII control characters, so a check of that range alone would
        // let it through.
        QTest::newRow("line separator") << QStringLiteral("http://srv/sk") + QChar(0x2028) << false << "";
        QTest::newRow("space") << "http://srv/s k2/" << false << "";
        QTest::newRow("longest") << QStringLiteral("http://srv/") + QString(ServerAddress::MAX_LENGTH - 11, 'a') << true
                                 << "srv";
        QTest::newRow("too long") << QStringLiteral("http://srv/") + QString(ServerAddress::MAX_LENGTH - 10, 'a')
                                  << false << "";
        // clang-format on
    }
    void serverAddress()
    {
        QFETCH(QString, url);
        QTEST(ServerAddress::isUsable(url), "usable");
        // The host is asked for on unusable addresses too, and has to come back empty there.
        QTEST(ServerAddress::host(url), "host");
    }
};

QTEST_GUILESS_MAIN(TestLaunchLink)
#include "tst_launchlink.moc"
