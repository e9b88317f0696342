/*
 * Makes one pass over the input, dropping tags and replacing character references, then tidies the
 * white space. Decoded characters go straight to the output and are not scanned again, so
 * "&lt;b&gt;" yields the text "<b>" rather than a removed tag.
 */
#include "HtmlText.h"

#include <QHash>

namespace {

QString decodeReference(const QString &name)
{
    // clang-format off
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QString(QChar(0xA0))},
        {QStringLiteral("auml"), QStringLiteral("ä")},  {QStringLiteral("ouml"), QStringLiteral("ö")},
        {QStringLiteral("uuml"), QStringLiteral("ü")},  {QStringLiteral("Auml"), QStringLiteral("Ä")},
        {QStringLiteral("Ouml"), QStringLiteral("Ö")},  {QStringLiteral("Uuml"), QStringLiteral("Ü")},
        {QStringLiteral("szlig"), QStringLiteral("ß")}, {QStringLiteral("aring"), QStringLiteral("å")},
        {QStringLiteral("aelig"), QStringLiteral("æ")}, {QStringLiteral("oslash"), QStringLiteral("ø")},
        {QStringLiteral("ndash"), QString(QChar(0x2013))}, {QStringLiteral("mdash"), QString(QChar(0x2014))},
    };
    // clang-format on
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                    : name.mid(1).toUInt(&ok);
        // Zero, a number past the last Unicode code point or a failed parse gives an empty string,
        // which the caller takes as "not a reference".
        if (ok && code > 0 && code <= 0x10FFFF) {
            const char32_t c = code;
            return QString::fromUcs4(&c, 1);
        }
        return QString();
    }
    return named.value(name);
}

} // namespace

QString HtmlText::plain(const QString &html)
{
    QString out;
    out.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c == u'<') {
            const qsizetype end = html.indexOf(u'>', i);
            if (end < 0)
                break;
            // A space stands in for the tag so that the words around it stay apart: "one<br>two"
            // becomes "one two".
            out += u' ';
            i = end;
        } else if (c == u'&') {
            const qsizetype end = html.indexOf(u';', i);
            // The semicolon must follow within 11 characters, so a stray "&" does not swallow the
            // text up to a distant one. For "&#65;" the name passed is "#65", which gives "A".
            const QString decoded = end > i && end - i < 12 ? decodeReference(html.mid(i + 1, end - i - 1)) : QString();
            // The "&" stays as it is, and the loop goes on with the character right after it.
            if (decoded.isEmpty()) {
                out += c;
            } else {
                out += decoded;
                i = end;
            }
        } else {
            out += c;
        }
    }
    // Collapses the spaces left by tags, and turns a decoded no-break space into a plain one.
    return out.simplified();
}
