#include "Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

namespace {

const QString SYSTEM = QStringLiteral("system");
const QString LIGHT = QStringLiteral("light");
const QString DARK = QStringLiteral("dark");
const QString KEY_MODE = QStringLiteral("theme");

// The appearance is the device's, not the session's: it lives apart from the preferences' store,
// which every log-off clears.
QSettings appearanceStore()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Skarnel"),
        QStringLiteral("Skarnel mobile appearance"));
}

QString normalisedMode(const QString &mode)
{
    const QString m = mode.trimmed().toLower();
    return m == LIGHT || m == DARK ? m : SYSTEM;
}

} // namespace

const Theme::Colours &Theme::lightColours()
{
    static const Colours c {
        QColor(0x1f3a5f), // primary
        QColor(0xffffff), // onPrimary
        QColor(0xc9d5e3), // onPrimaryMuted
        QColor(0x23695a), // accent
        QColor(0x23695a), // buttonFill
        QColor(0xf2f4f8), // background
        QColor(0xffffff), // surface
        QColor(0x1d2430), // text
        QColor(0x525d6c), // mutedText
        QColor(0xd5dbe3), // separator
        QColor(0x1d5fa8), // link
        QColor(0xfdecea), // errorSurface
        QColor(0xf5c2bd), // errorOutline
        QColor(0xa3221b), // errorText
        QColor(0x8a4b00), // warningText
        QColor(0xfff4d6), // warningSurface
        QColor(0x1d2430), // banner
        QColor(0xffffff), // onBanner
        QColor(0x0b57d0), // focusRing
        QColor(0, 0, 0, 0x22), // scrim
        QColor(255, 255, 255, 0xe6), // blockerSurface
        QColor(0, 0, 0, 64), // dotInactive: black at a quarter opacity
        QColor(0xffffff), // markerFill
        QColor(0, 0, 0, 0x14), // shadow
        QColor(0xffe08a), // findMark
        QColor(0xb35400), // findOutline
        QColor(0xffffff), // focusHalo
    };
    return c;
}

const Theme::Colours &Theme::darkColours()
{
    static const Colours c {
        QColor(0x172a42), // primary
        QColor(0xf2f5f9), // onPrimary
        QColor(0xb3c2d4), // onPrimaryMuted
        QColor(0x6cc4ae), // accent
        QColor(0x25705f), // buttonFill
        QColor(0x121519), // background
        QColor(0x1e232a), // surface
        QColor(0xe6e9ee), // text
        QColor(0xa7b0bc), // mutedText
        QColor(0x343b45), // separator
        QColor(0x8cbcf2), // link
        QColor(0x3a1f1d), // errorSurface
        QColor(0x7a3430), // errorOutline
        QColor(0xffb4ab), // errorText
        QColor(0xf0b35a), // warningText
        QColor(0x33290f), // warningSurface
        QColor(0xe6e9ee), // banner
        QColor(0x121519), // onBanner
        QColor(0xa8c7fa), // focusRing
        QColor(0, 0, 0, 0x66), // scrim
        QColor(0x1e, 0x23, 0x2a, 0xe6), // blockerSurface
        QColor(255, 255, 255, 80), // dotInactive
        QColor(0xffffff), // markerFill
        QColor(0, 0, 0, 0x50), // shadow
        QColor(0x4a3800), // findMark
        QColor(0xffb74d), // findOutline
        QColor(0x121519), // focusHalo
    };
    return c;
}

Theme::Theme(QObject *parent)
    : QObject(parent)
{
    m_mode = normalisedMode(appearanceStore().value(KEY_MODE).toString());
    if (qApp)
        qApp->installEventFilter(this);
    update();
}

void Theme::setMode(const QString &mode)
{
    const QString m = normalisedMode(mode);
    if (m == m_mode)
        return;
    m_mode = m;
    QSettings store = appearanceStore();
    store.setValue(KEY_MODE, m_mode);
    emit modeChanged();
    update();
}

bool Theme::modeFixedByEnvironment() const
{
    const QString env = qEnvironmentVariable(ENVIRONMENT_VARIABLE).trimmed().toLower();
    return env == LIGHT || env == DARK;
}

bool Theme::resolveDark(const QString &environment, const QString &mode, bool systemDark)
{
    const QString env = environment.trimmed().toLower();
    if (env == DARK)
        return true;
    if (env == LIGHT)
        return false;
    if (env == SYSTEM)
        return systemDark;
    const QString m = normalisedMode(mode);
    if (m == DARK)
        return true;
    if (m == LIGHT)
        return false;
    return systemDark;
}

bool Theme::isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
}

bool Theme::eventFilter(QObject *watched, QEvent *event)
{
    // The system's appearance can change while the program runs (Android's night mode, a desktop
    // switching at dusk): the application's palette changes with it.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void Theme::update()
{
    const bool systemDark = qobject_cast<QGuiApplication *>(qApp) && isDarkPalette(QGuiApplication::palette());
    const bool dark = resolveDark(qEnvironmentVariable(ENVIRONMENT_VARIABLE), m_mode, systemDark);
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
}
