#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include "services/valueObjects/FieldInfo.h"
#include "services/valueObjects/Record.h"

class RecordType;

// Reads records back from the offline store's page form (OfflinePageFormat), after its header:
// every field assigned through the record's setter, as the reply decoder does; shared records and
// texts shared again. Bounded by the data's end and OfflinePageCodec::MAX_DEPTH; damage makes a
// call return false with `error` set, never a crash.
class OfflinePageReader
{
public:
    OfflinePageReader(const char *begin, const char *end);

    QString error;

    bool atEnd() const { return m_p == m_end; }

    // The value of a field or list element of the given kind; false on any damage.
    bool value(FieldKind kind, const RecordType *recordType, int depth, QVariant *out);
    bool record(quint8 t, int depth, RecordRef *out);
    bool list(const FieldInfo &field, int depth, QVariant *out);

private:
    bool fail(const QByteArray &why);
    bool varint(quint64 *out);
    bool string(quint8 t, QString *out);

    const uchar *m_p;
    const uchar *m_end;
    QList<RecordRef> m_records;
    QList<bool> m_open;
    QList<QString> m_strings;
};
