#pragma once

#include <QColor>
#include <QObject>
#include <QSharedPointer>
#include <QtQml/qqmlregistration.h>

class Elementstyle;

// The element style of one tile, looked up in the element-style registry by the item's style
// identifier, with the colours the tile draws in. Holds the record while the tile shows it, so a
// registry reset during a reload cannot pull it away under the tile. Without a registered style
// `valid` is false and the tile draws neither fill nor outline.
class TileStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int styleId READ styleId WRITE setStyleId NOTIFY styleIdChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY styleChanged)
    Q_PROPERTY(int bgColor READ bgColor NOTIFY styleChanged)
    Q_PROPERTY(int lineColor READ lineColor NOTIFY styleChanged)
    Q_PROPERTY(bool depth READ depth NOTIFY styleChanged)
    Q_PROPERTY(int fillStart READ fillStart NOTIFY styleChanged)
    Q_PROPERTY(int fillEnd READ fillEnd NOTIFY styleChanged)
    // Black or white, whichever reads better over the whole fill, measured as WCAG does. Where
    // even that stays below 4.5:1 over a gradient (textContrast says how far it gets),
    // textNeedsPlate is set: the label stands on a plate of bgColor, and textColor is the one
    // that reads on that plate (every colour reaches 4.5:1 with black or white).
    Q_PROPERTY(QColor textColor READ textColor NOTIFY styleChanged)
    Q_PROPERTY(double textContrast READ textContrast NOTIFY styleChanged)
    Q_PROPERTY(bool textNeedsPlate READ textNeedsPlate NOTIFY styleChanged)

public:
    explicit TileStyle(QObject *parent = nullptr);
    ~TileStyle() override;

    int styleId() const { return m_styleId; }
    void setStyleId(int id);
    bool valid() const { return !m_style.isNull(); }
    int bgColor() const;
    int lineColor() const;
    bool depth() const;
    int fillStart() const;
    int fillEnd() const;
    QColor textColor() const;
    double textContrast() const;
    bool textNeedsPlate() const;

    // Looks the identifier up again, e.g. after the registry was refilled.
    Q_INVOKABLE void refresh();

signals:
    void styleIdChanged();
    void styleChanged();

private:
    int m_styleId = -1;
    QSharedPointer<Elementstyle> m_style;
};
