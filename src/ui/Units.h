#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <cmath>

// Sizes in the screens are given for a layout density of 240 dots per inch. This is the one place
// where they become the platform's logical pixels (160 per inch on phones and tablets), and where
// text sizes follow the platform's font size setting.
class Units : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int layoutDensity READ layoutDensity CONSTANT)
    Q_PROPERTY(int densityClass READ densityClass CONSTANT)
    Q_PROPERTY(qreal scale READ scale CONSTANT)
    // How much larger than the layout's own the user wants text: the platform font's size against
    // the body size the layout is drawn for, never below 1.
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)
    // A text size of the layout, in layout units, as the platform's font setting wants it:
    // font.pixelSize: Units.text(24), which is dp(24) * textScale in whole pixels; also any length
    // that grows with the text (the least width of a tile). A property that holds a
    // function rather than a Q_INVOKABLE: a binding that calls it reads this property, and so
    // follows a change of the font setting.
    Q_PROPERTY(QJSValue text READ textFunction NOTIFY textScaleChanged)
    // The spacing scale, in logical pixels: the gaps and margins of the screens are these steps
    // of 3, 6, 12, 18, 24 and 36 layout units, and nothing in between.
    Q_PROPERTY(qreal gapTiny READ gapTiny CONSTANT)
    Q_PROPERTY(qreal gapSmall READ gapSmall CONSTANT)
    Q_PROPERTY(qreal gapMedium READ gapMedium CONSTANT)
    Q_PROPERTY(qreal gapLarge READ gapLarge CONSTANT)
    Q_PROPERTY(qreal gapHuge READ gapHuge CONSTANT)
    Q_PROPERTY(qreal gapVast READ gapVast CONSTANT)
    // A finger's room: 48 points (72 layout units), the least height of what a tap opens.
    Q_PROPERTY(qreal touchTarget READ touchTarget CONSTANT)
public:
    static constexpr int LAYOUT_DENSITY = 240;
    static constexpr qreal LOGICAL_DPI = 160.0;
    // The body text size the layout assumes, in logical pixels (24 layout units at 240 dpi).
    static constexpr qreal BODY_PIXELS = 16.0;

    explicit Units(QObject *parent = nullptr);

    int layoutDensity() const { return LAYOUT_DENSITY; }
    // The application is laid out for one density class, whatever the device's own.
    int densityClass() const { return LAYOUT_DENSITY; }
    qreal scale() const { return LOGICAL_DPI / LAYOUT_DENSITY; }
    Q_INVOKABLE qreal dp(qreal layoutUnits) const { return layoutUnits * scale(); }
    qreal textScale() const { return m_textScale; }
    // A text size of the layout (in layout units) as the platform's font setting wants it.
    qreal text(qreal layoutUnits) const { return std::floor(dp(layoutUnits) * m_textScale); }
    QJSValue textFunction() const;

    static constexpr qreal GAP_TINY = 3, GAP_SMALL = 6, GAP_MEDIUM = 12, GAP_LARGE = 18, GAP_HUGE = 24, GAP_VAST = 36,
                           TOUCH_TARGET = 72;
    qreal gapTiny() const { return dp(GAP_TINY); }
    qreal gapSmall() const { return dp(GAP_SMALL); }
    qreal gapMedium() const { return dp(GAP_MEDIUM); }
    qreal gapLarge() const { return dp(GAP_LARGE); }
    qreal gapHuge() const { return dp(GAP_HUGE); }
    qreal gapVast() const { return dp(GAP_VAST); }
    qreal touchTarget() const { return dp(TOUCH_TARGET); }

    static qreal textScaleFor(qreal platformFontPixels);

signals:
    void textScaleChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    qreal m_textScale = 1.0;
    mutable QJSValue m_textFunction;
};
