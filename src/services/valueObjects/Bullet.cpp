/*
 * Puts a bullet sign before the HTML-stripped raw label; null gives the sign alone.
 */
#include "services/valueObjects/Bullet.h"

#include "utils/HyperText.h"

QString Bullet::label() const
{
    static const QString sign = QString(QChar(0x25E6)) + QLatin1Char(' ');
    const QString raw = rawLabel();
    return raw.isNull() ? sign : sign + HyperText::stripHTMLWithNewLine(raw);
}
