#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Sizes in the screens are given for a layout density of 240 dots per inch. This is the one place
// where they become the platform's logical pixels (160 per inch on phones and tablets).
class Units : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int layoutDensity READ layoutDensity CONSTANT)
    Q_PROPERTY(int densityClass READ densityClass CONSTANT)
    Q_PROPERTY(qreal scale READ scale CONSTANT)
public:
    static constexpr int LAYOUT_DENSITY = 240;
    static constexpr qreal LOGICAL_DPI = 160.0;

    int layoutDensity() const { return LAYOUT_DENSITY; }
    // The application is laid out for one density class, whatever the device's own.
    int densityClass() const { return LAYOUT_DENSITY; }
    qreal scale() const { return LOGICAL_DPI / LAYOUT_DENSITY; }
    Q_INVOKABLE qreal dp(qreal layoutUnits) const { return layoutUnits * scale(); }
};
