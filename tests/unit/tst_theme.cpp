#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "ui/Contrast.h"
#include "ui/Theme.h"

// The contrast measure, the choice of a tile's text colour over its fill, and the theme: light or
// dark by environment, the user's choice and the system, and both palettes readable by the same
// measure that the tiles use.
class TstTheme : public QObject
{
    Q_OBJECT

private slots:
    void init() { qunsetenv(Theme::ENVIRONMENT_VARIABLE); }
    void cleanup() { qunsetenv(Theme::ENVIRONMENT_VARIABLE); }

    void ratio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("expected");
        // clang-format off
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("same colour") << QColor(0x13315c) << QColor(0x13315c) << 1.0;
        // The two greys either side of the AA line on white.
        QTest::newRow("#767676 on white") << QColor(0x767676) << QColor(Qt::white) << 4.54;
        QTest::newRow("#777777 on white") << QColor(0x777777) << QColor(Qt::white) << 4.48;
        QTest::newRow("white on red") << QColor(Qt::white) << QColor(Qt::red) << 4.0;
        QTest::newRow("black on red") << QColor(Qt::black) << QColor(Qt::red) << 5.25;
        // clang-format on
    }
    void ratio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, expected);
        QVERIFY2(qAbs(Contrast::ratio(a, b) - expected) < 0.01, qPrintable(QString::number(Contrast::ratio(a, b))));
    }

    // Black or white, whichever stands out more over the whole fill; where the luminance rule of the
    // tiles gives white on pure red (4.0:1), the measure gives black (5.25:1).
    void readableText_data()
    {
        QTest::addColumn<QColor>("from");
        QTest::addColumn<QColor>("to");
        QTest::addColumn<QColor>("expected");
        // clang-format off
        QTest::newRow("white fill") << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("black fill") << QColor(Qt::black) << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("pure red") << QColor(Qt::red) << QColor(Qt::red) << QColor(Qt::black);
        QTest::newRow("navy gradient") << QColor(0x13315c) << QColor(0x4f6d98) << QColor(Qt::white);
        QTest::newRow("orange gradient") << QColor(0xe07a1f) << QColor(0xffb65b) << QColor(Qt::black);
        QTest::newRow("dark gradient") << QColor(16, 32, 48) << QColor(76, 92, 108) << QColor(Qt::white);
        // clang-format on
    }
    void readableText()
    {
        QFETCH(QColor, from);
        QFETCH(QColor, to);
        QFETCH(QColor, expected);
        QCOMPARE(Contrast::readableText(from, to), expected);
        QCOMPARE(Contrast::readableText(to, from), expected);
    }

    // A gradient is as readable as its worst place, which need not be an end.
    void lowestRatioOverAGradient()
    {
        const QColor teal(0x1b6f7a), lightTeal(0x57abb6);
        const double whiteLow = Contrast::lowestRatio(Qt::white, teal, lightTeal);
        QCOMPARE(whiteLow, Contrast::ratio(Qt::white, lightTeal));
        QVERIFY(whiteLow < Contrast::ratio(Qt::white, teal));
        // Neither black nor white reaches AA over this one: the caller has to do more than pick.
        QVERIFY(Contrast::lowestRatio(Qt::black, teal, lightTeal) < Contrast::AA_TEXT);
        QVERIFY(whiteLow < Contrast::AA_TEXT);
        // From red to green the fill darkens on the way (through olive): black text is least
        // readable inside the gradient, not at either end.
        const QColor red(0xff0000), green(0x00ff00);
        const double black = Contrast::lowestRatio(Qt::black, red, green);
        QVERIFY(black < Contrast::ratio(Qt::black, red) - 1.0);
        QVERIFY(black < Contrast::ratio(Qt::black, green) - 1.0);
    }

    void resolveDark_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("expected");
        // clang-format off
        QTest::newRow("system light") << ""
                                      << "system" << false << false;
        QTest::newRow("system dark") << ""
                                     << "system" << true << true;
        QTest::newRow("pinned dark on a light system") << ""
                                                       << "dark" << false << true;
        QTest::newRow("pinned light on a dark system") << ""
                                                       << "light" << true << false;
        QTest::newRow("unknown choice follows the system") << ""
                                                           << "sepia" << true << true;
        QTest::newRow("environment Dark wins over a light pin") << "Dark"
                                                                << "light" << false << true;
        QTest::newRow("environment Light wins over a dark pin") << "Light"
                                                                << "dark" << true << false;
        QTest::newRow("environment in other case") << "dark"
                                                   << "system" << false << true;
        QTest::newRow("environment System wins over a pin") << "System"
                                                            << "dark" << false << false;
        QTest::newRow("environment nonsense is unset") << "Purple"
                                                       << "dark" << false << true;
        // clang-format on
    }
    void resolveDark()
    {
        QFETCH(QString, environment);
        QFETCH(QString, mode);
        QFETCH(bool, systemDark);
        QFETCH(bool, expected);
        QCOMPARE(Theme::resolveDark(environment, mode, systemDark), expected);
    }

    void darkPalette()
    {
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xefefef));
        light.setColor(QPalette::WindowText, QColor(0x101010));
        QVERIFY(!Theme::isDarkPalette(light));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x202124));
        dark.setColor(QPalette::WindowText, QColor(0xe8eaed));
        QVERIFY(Theme::isDarkPalette(dark));
    }

    // The choice outlives the object (the next start finds it), and the environment overrides it.
    void modeIsKeptAndTheEnvironmentWins()
    {
        {
            Theme theme;
            QSignalSpy darkChanged(&theme, &Theme::darkChanged);
            theme.setMode(QStringLiteral("dark"));
            QVERIFY(theme.dark());
            QCOMPARE(darkChanged.count(), 1);
            theme.setMode(QStringLiteral("DARK"));
            QCOMPARE(darkChanged.count(), 1);
            QCOMPARE(theme.text(), Theme::darkColours().text);
        }
        {
            Theme theme;
            QCOMPARE(theme.mode(), QStringLiteral("dark"));
            QVERIFY(theme.dark());
            QVERIFY(!theme.modeFixedByEnvironment());
        }
        qputenv(Theme::ENVIRONMENT_VARIABLE, "Light");
        {
            Theme theme;
            QVERIFY(theme.modeFixedByEnvironment());
            QVERIFY(!theme.dark());
            QCOMPARE(theme.background(), Theme::lightColours().background);
        }
        qunsetenv(Theme::ENVIRONMENT_VARIABLE);
        Theme theme;
        theme.setMode(QStringLiteral("nonsense"));
        QCOMPARE(theme.mode(), QStringLiteral("system"));
    }

    // Text colours stand out from what they stand on at AA in both themes; focus rings by 3:1.
    void palettesAreReadable_data()
    {
        QTest::addColumn<bool>("dark");
        // clang-format off
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
        // clang-format on
    }
    void palettesAreReadable()
    {
        QFETCH(bool, dark);
        const Theme::Colours &c = dark ? Theme::darkColours() : Theme::lightColours();
        struct Pair
        {
            const char *what;
            QColor fore, back;
            double least;
        };
        const Pair pairs[] = {
            { "text on background", c.text, c.background, Contrast::AA_TEXT },
            { "text on surface", c.text, c.surface, Contrast::AA_TEXT },
            { "muted text on background", c.mutedText, c.background, Contrast::AA_TEXT },
            { "muted text on surface", c.mutedText, c.surface, Contrast::AA_TEXT },
            { "link on background", c.link, c.background, Contrast::AA_TEXT },
            { "link on surface", c.link, c.surface, Contrast::AA_TEXT },
            { "on primary", c.onPrimary, c.primary, Contrast::AA_TEXT },
            { "muted on primary", c.onPrimaryMuted, c.primary, Contrast::AA_TEXT },
            { "accent on surface", c.accent, c.surface, Contrast::AA_TEXT },
            // Material writes a highlighted button's text in white.
            { "button text", QColor(Qt::white), c.buttonFill, Contrast::AA_TEXT },
            { "error text", c.errorText, c.errorSurface, Contrast::AA_TEXT },
            { "warning on background", c.warningText, c.background, Contrast::AA_TEXT },
            { "warning on surface", c.warningText, c.surface, Contrast::AA_TEXT },
            { "notice", c.onBanner, c.banner, Contrast::AA_TEXT },
            { "warning on its surface", c.warningText, c.warningSurface, Contrast::AA_TEXT },
            { "focus ring on background", c.focusRing, c.background, Contrast::AA_LARGE_TEXT },
            { "focus ring on surface", c.focusRing, c.surface, Contrast::AA_LARGE_TEXT },
            { "focus ring on its halo", c.focusRing, c.focusHalo, Contrast::AA_LARGE_TEXT },
            { "found line", c.text, c.findMark, Contrast::AA_TEXT },
            { "found info line", c.mutedText, c.findMark, Contrast::AA_TEXT },
            { "found link line", c.link, c.findMark, Contrast::AA_TEXT },
            { "found headline's outline", c.findOutline, c.surface, Contrast::AA_LARGE_TEXT },
            { "found headline's outline on background", c.findOutline, c.background, Contrast::AA_LARGE_TEXT },
        };
        // The focus ring or its halo stands out from each ground the keyboard reaches things on.
        for (const QColor &ground : { c.background, c.surface, c.primary }) {
            const double r = std::max(Contrast::ratio(c.focusRing, ground), Contrast::ratio(c.focusHalo, ground));
            QVERIFY2(r >= Contrast::AA_LARGE_TEXT,
                qPrintable(QStringLiteral("focus ring on %1: %2:1").arg(ground.name()).arg(r)));
        }
        for (const Pair &p : pairs) {
            const double r = Contrast::ratio(p.fore, p.back);
            QVERIFY2(r >= p.least, qPrintable(QStringLiteral("%1: %2:1").arg(QLatin1String(p.what)).arg(r, 0, 'f', 2)));
        }
    }
};

QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
