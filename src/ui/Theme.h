#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QPalette;

// Every colour of the screens, light and dark. Light or dark follows the system (the platform's
// palette: a desktop's appearance, Android's night mode); the user can pin one in the login
// screen's settings, and QT_QUICK_CONTROLS_MATERIAL_THEME (Dark, Light or System), which also
// steers the Material controls, wins over both. Tiles keep the colours of their element styles
// in either theme; only their text colour is computed (Contrast).
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "system", "light" or "dark": the user's choice, kept on the device across log-offs.
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    // True when the environment decides, so the login screen shows the choice as fixed.
    Q_PROPERTY(bool modeFixedByEnvironment READ modeFixedByEnvironment CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

    // Action bars, the splash, and what stands on them.
    Q_PROPERTY(QColor primary READ primary NOTIFY darkChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY darkChanged)
    Q_PROPERTY(QColor onPrimaryMuted READ onPrimaryMuted NOTIFY darkChanged)
    // Selected tabs, lit page dots, switches and highlighted buttons.
    Q_PROPERTY(QColor accent READ accent NOTIFY darkChanged)
    // Filled buttons, which carry white text: darker than the accent in the dark theme, where
    // the accent is light so that it reads on the dark ground.
    Q_PROPERTY(QColor buttonFill READ buttonFill NOTIFY darkChanged)
    // The screens' ground, and the cards, bars and lists on it.
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)
    Q_PROPERTY(QColor text READ text NOTIFY darkChanged)
    Q_PROPERTY(QColor mutedText READ mutedText NOTIFY darkChanged)
    Q_PROPERTY(QColor separator READ separator NOTIFY darkChanged)
    Q_PROPERTY(QColor link READ link NOTIFY darkChanged)
    Q_PROPERTY(QColor errorSurface READ errorSurface NOTIFY darkChanged)
    Q_PROPERTY(QColor errorOutline READ errorOutline NOTIFY darkChanged)
    Q_PROPERTY(QColor errorText READ errorText NOTIFY darkChanged)
    // Notes that ask for care (a keychain that refused, offline).
    Q_PROPERTY(QColor warningText READ warningText NOTIFY darkChanged)
    Q_PROPERTY(QColor warningSurface READ warningSurface NOTIFY darkChanged)
    // The short notice that floats over the screens, and its text.
    Q_PROPERTY(QColor banner READ banner NOTIFY darkChanged)
    Q_PROPERTY(QColor onBanner READ onBanner NOTIFY darkChanged)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY darkChanged)
    // Around the focus ring: with it, one of the two stands out from whatever lies next to them
    // (the ground, the action bar, a tile).
    Q_PROPERTY(QColor focusHalo READ focusHalo NOTIFY darkChanged)
    // Behind the busy indicator, and its card.
    Q_PROPERTY(QColor scrim READ scrim NOTIFY darkChanged)
    Q_PROPERTY(QColor blockerSurface READ blockerSurface NOTIFY darkChanged)
    // Page dots of the columns not in view.
    Q_PROPERTY(QColor dotInactive READ dotInactive NOTIFY darkChanged)
    // The "has children" marker drawn on a tile: part of the tile's look, the same in both themes.
    Q_PROPERTY(QColor markerFill READ markerFill NOTIFY darkChanged)
    // The shadow under a raised surface (the login card, the bar over it).
    Q_PROPERTY(QColor shadow READ shadow NOTIFY darkChanged)
    // Find on a page: behind the text of the line found, and around a headline tile found.
    Q_PROPERTY(QColor findMark READ findMark NOTIFY darkChanged)
    Q_PROPERTY(QColor findOutline READ findOutline NOTIFY darkChanged)

public:
    struct Colours
    {
        QColor primary, onPrimary, onPrimaryMuted, accent, buttonFill, background, surface, text, mutedText, separator,
            link, errorSurface, errorOutline, errorText, warningText, warningSurface, banner, onBanner, focusRing,
            scrim, blockerSurface, dotInactive, markerFill, shadow, findMark, findOutline, focusHalo;
    };
    static const Colours &lightColours();
    static const Colours &darkColours();

    static constexpr const char *ENVIRONMENT_VARIABLE = "QT_QUICK_CONTROLS_MATERIAL_THEME";

    explicit Theme(QObject *parent = nullptr);

    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    bool modeFixedByEnvironment() const;
    bool dark() const { return m_dark; }

    QColor primary() const { return colours().primary; }
    QColor onPrimary() const { return colours().onPrimary; }
    QColor onPrimaryMuted() const { return colours().onPrimaryMuted; }
    QColor accent() const { return colours().accent; }
    QColor buttonFill() const { return colours().buttonFill; }
    QColor background() const { return colours().background; }
    QColor surface() const { return colours().surface; }
    QColor text() const { return colours().text; }
    QColor mutedText() const { return colours().mutedText; }
    QColor separator() const { return colours().separator; }
    QColor link() const { return colours().link; }
    QColor errorSurface() const { return colours().errorSurface; }
    QColor errorOutline() const { return colours().errorOutline; }
    QColor errorText() const { return colours().errorText; }
    QColor warningText() const { return colours().warningText; }
    QColor warningSurface() const { return colours().warningSurface; }
    // The same colour, fully opaque.
    Q_INVOKABLE static QColor opaque(const QColor &colour)
    {
        QColor c = colour;
        c.setAlpha(255);
        return c;
    }
    QColor banner() const { return colours().banner; }
    QColor onBanner() const { return colours().onBanner; }
    QColor focusRing() const { return colours().focusRing; }
    QColor focusHalo() const { return colours().focusHalo; }
    QColor scrim() const { return colours().scrim; }
    QColor blockerSurface() const { return colours().blockerSurface; }
    QColor dotInactive() const { return colours().dotInactive; }
    QColor markerFill() const { return colours().markerFill; }
    QColor shadow() const { return colours().shadow; }
    QColor findMark() const { return colours().findMark; }
    QColor findOutline() const { return colours().findOutline; }

    // Light or dark from the environment's value (Dark, Light or System, any case; anything else
    // counts as unset), then the user's choice, then the system's.
    static bool resolveDark(const QString &environment, const QString &mode, bool systemDark);
    // A palette whose window text is lighter than its window is a dark one.
    static bool isDarkPalette(const QPalette &palette);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void modeChanged();
    void darkChanged();

private:
    const Colours &colours() const { return m_dark ? darkColours() : lightColours(); }
    void update();

    QString m_mode;
    bool m_dark = false;
};
