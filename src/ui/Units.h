#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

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
    // the body size the layout is drawn for, never below 1. Text sizes are dp(size) * textScale.
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)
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
    Q_INVOKABLE qreal text(qreal layoutUnits) const { return dp(layoutUnits) * m_textScale; }

    static qreal textScaleFor(qreal platformFontPixels);

signals:
    void textScaleChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    qreal m_textScale = 1.0;
};
