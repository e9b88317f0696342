#include "SearchElementText.h"

#include "utils/HyperText.h"

#include <QStringList>

namespace {
// A row has room for one line of each text; line breaks inside a label would be cut off.
QString oneLine(const QString &text)
{
    return text.simplified();
}
} // namespace

QString SearchElementText::label(const QString &html)
{
    return oneLine(HyperText::stripHTML(html));
}

QString SearchElementText::path(const QString &path)
{
    return entries(path).join(QString::fromUtf8(PATH_SEPARATOR));
}

QString SearchElementText::spokenPath(const QString &path)
{
    return entries(path).join(QStringLiteral(", "));
}

QStringList SearchElementText::entries(const QString &path)
{
    QStringList entries;
    const auto parts = path.split(u'|');
    for (const QString &part : parts) {
        const QString entry = label(part);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}
