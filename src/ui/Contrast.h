#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Contrast of text against its background as WCAG 2 measures it: relative luminance of the
// linearised sRGB channels, and the ratio (L1 + 0.05) / (L2 + 0.05), from 1:1 to 21:1. Element
// styles come from the server in any colour, so the tiles' text colour is computed from it rather
// than assumed; the screens' own colours are checked against the same measure by the tests.
class Contrast : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The least ratio for normal text at level AA.
    static constexpr double AA_TEXT = 4.5;
    // The least ratio for large text, and for focus rings and other parts of controls.
    static constexpr double AA_LARGE_TEXT = 3.0;

    explicit Contrast(QObject *parent = nullptr);

    Q_INVOKABLE static double relativeLuminance(const QColor &color);
    Q_INVOKABLE static double ratio(const QColor &a, const QColor &b);
    // The lowest ratio of text over a fill that runs linearly from `from` to `to` (the same colour
    // twice for a flat fill). The fill's colours are sampled along the way, so a gradient whose
    // channels do not all rise together is measured too.
    Q_INVOKABLE static double lowestRatio(const QColor &text, const QColor &from, const QColor &to);
    // Black or white, whichever keeps the higher lowest ratio over the whole fill.
    Q_INVOKABLE static QColor readableText(const QColor &from, const QColor &to);
};
