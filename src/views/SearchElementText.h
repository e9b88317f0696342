#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The texts of a search-hit row. The server sends labels as HTML and a hit's place in the tree as
// the HTML labels of its ancestors joined by "|"; the row shows both as plain text.
class SearchElementText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr const char *PATH_SEPARATOR = " \u203A ";

    explicit SearchElementText(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // The label as plain text on one line.
    Q_INVOKABLE static QString label(const QString &html);
    // "A|B|C" as "A › B › C", each entry reduced to plain text; entries that are empty once
    // reduced are left out.
    Q_INVOKABLE static QString path(const QString &path);
    // The same for a screen reader: "A, B, C", without the separator sign, which it would read out.
    Q_INVOKABLE static QString spokenPath(const QString &path);

private:
    static QStringList entries(const QString &path);
};
