#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include "services/offline/OfflinePageFormat.h"

class Record;

// Writes records in the offline store's page form (OfflinePageFormat) into `out`, after the
// header the caller wrote: every field through its record's getter (a label as it was sent), each
// text and each record once, later ones as references to it; a record inside itself is cut.
class OfflinePageWriter
{
public:
    QByteArray out;

    void varint(quint64 v);
    void tag(OfflinePageFormat::Tag t) { out.append(char(t)); }
    void string(const QString &s);
    void integer(qint64 v);
    void real(double d);
    void record(const Record *r);
    void list(const QVariantList &items);
    void value(const QVariant &v);

private:
    QHash<const Record *, int> m_records;
    QSet<const Record *> m_open;
    QHash<QString, int> m_strings;
};
