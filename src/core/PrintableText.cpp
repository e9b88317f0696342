#include "PrintableText.h"

#include <algorithm>

namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

QString printable(QStringView text, qsizetype maxLength, bool keepLines)
{
    qsizetype length = text.size();
    const bool cut = length > maxLength;
    if (cut) {
        length = std::max<qsizetype>(0, maxLength - 1);
        // Never half a surrogate pair.
        if (length > 0 && text.at(length - 1).isHighSurrogate())
            --length;
    }
    if (!cut && std::none_of(text.begin(), text.end(), [](QChar c) { return isControl(c.unicode()); }))
        return text.toString();
    QString out;
    out.reserve(length + (cut ? 1 : 0));
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isControl(c))
            out.append(QChar(c));
        else if (c == u'\t' || c == u'\n')
            out.append(keepLines ? QChar(c) : QChar(u' '));
        else if (c == u'\r' && !keepLines)
            out.append(QChar(u' '));
        else if (c == u'\r' && i + 1 < length && text.at(i + 1) == u'\n')
            continue; // a line break as Windows writes it
        else
            out.append(QChar(REPLACEMENT));
    }
    if (cut)
        out.append(QChar(0x2026));
    return out;
}

} // namespace

namespace PrintableText {

QString line(QStringView text, qsizetype maxLength)
{
    return printable(text, maxLength, false);
}

QString lines(QStringView text, qsizetype maxLength)
{
    return printable(text, maxLength, true);
}

} // namespace PrintableText
