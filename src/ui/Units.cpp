#include "Units.h"

#include <QEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QJSEngine>

Units::Units(QObject *parent)
    : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
    update();
}

qreal Units::textScaleFor(qreal platformFontPixels)
{
    // A platform font smaller than the layout's body size keeps the layout's sizes: the screens
    // are drawn for a phone, and a desktop's default font is smaller than a phone's.
    return platformFontPixels > BODY_PIXELS ? platformFontPixels / BODY_PIXELS : 1.0;
}

QJSValue Units::textFunction() const
{
    if (m_textFunction.isCallable())
        return m_textFunction;
    QJSEngine *engine = qjsEngine(this);
    if (!engine)
        return QJSValue();
    // The factors are the function's own: a new font setting makes a new function (textScaleChanged).
    // Multiplied in the order of text(), dp first, then the font's scale, and cut to a whole pixel:
    // a font's pixel size is whole, and a binding that calls a function converts a fraction into
    // it by rounding where a compiled binding of the same product cuts it off.
    m_textFunction = engine
                         ->evaluate(QStringLiteral("(function(scale, textScale) { return function(size) { return "
                                                   "Math.floor(size * scale * textScale) } })"))
                         .call({ QJSValue(scale()), QJSValue(m_textScale) });
    return m_textFunction;
}

bool Units::eventFilter(QObject *watched, QEvent *event)
{
    // The user changed the font size while the program runs.
    if (watched == qApp && event->type() == QEvent::ApplicationFontChange)
        update();
    return QObject::eventFilter(watched, event);
}

void Units::update()
{
    const bool gui = qobject_cast<QGuiApplication *>(qApp) != nullptr;
    const qreal scale = gui ? textScaleFor(QFontInfo(QGuiApplication::font()).pixelSize()) : 1.0;
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    m_textFunction = QJSValue();
    emit textScaleChanged();
}
