/*
 * Turns a graph of records into a stream of tags, each followed by its payload if it has one.
 * value() picks the form from the variant's type, and record() and list() call it again for what
 * they contain. Texts and records are numbered from 0 in the order they are first written, and
 * later references use those numbers, so one writer's state must last for the whole stream and a
 * reader has to count in the same order.
 */
#include "OfflinePageWriter.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

using Format = OfflinePageFormat;

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02, and
// 0 is a single zero byte.
void OfflinePageWriter::varint(quint64 v)
{
    while (v >= 0x80) {
        out.append(char(quint8(v) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

void OfflinePageWriter::string(const QString &s)
{
    // Null and empty get different tags, so the difference survives the round trip.
    if (s.isNull()) {
        tag(Format::Absent);
        return;
    }
    if (s.isEmpty()) {
        tag(Format::EmptyString);
        return;
    }
    const auto it = m_strings.constFind(s);
    if (it != m_strings.constEnd()) {
        tag(Format::StringRef);
        varint(quint64(*it));
        return;
    }
    // The size is taken before the insertion, so the first text gets 0.
    m_strings.insert(s, int(m_strings.size()));
    const QByteArray utf8 = s.toUtf8();
    tag(Format::String);
    // The length counts UTF-8 bytes, not QString units: "é" has size 1 but is written with length
    // 2.
    varint(quint64(utf8.size()));
    out.append(utf8);
}

void OfflinePageWriter::integer(qint64 v)
{
    tag(Format::Int);
    // Folds the sign into the lowest bit so that small negatives stay short: 0, -1, 1, -2 become
    // 0, 1, 2, 3.
    varint((quint64(v) << 1) ^ quint64(v >> 63));
}

void OfflinePageWriter::real(double d)
{
    if (std::isnan(d)) {
        tag(Format::Absent); // never set
        return;
    }
    tag(Format::Double);
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    // The bit pattern goes out as eight little-endian bytes, the same on every platform.
    const quint64 le = qToLittleEndian(bits);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void OfflinePageWriter::record(const Record *r)
{
    if (!r) {
        tag(Format::Absent);
        return;
    }
    // Looked up by address: two separate records with equal contents are both written in full.
    const auto seen = m_records.constFind(r);
    if (seen != m_records.constEnd()) {
        // A record inside itself would come back as a cycle of strong references: cut it.
        if (m_open.contains(r))
            tag(Format::Absent);
        else {
            tag(Format::SharedRecord);
            varint(quint64(*seen));
        }
        return;
    }
    const RecordType &type = r->recordType();
    const auto info = OfflinePageFormat::table().info.constFind(&type);
    if (info == OfflinePageFormat::table().info.constEnd()) {
        tag(Format::Absent); // not a type of the contract
        return;
    }
    // Numbered before its fields are written, so a parent has a lower number than the records
    // first met inside it: parent 0, child 1.
    m_records.insert(r, int(m_records.size()));
    m_open.insert(r);
    tag(Format::NewRecord);
    varint(quint64(info->index));
    // Neither names nor a count are written; the order of fields() is the layout.
    const QVector<FieldInfo> &fields = type.fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (i == info->labelField)
            value(info->rawLabel.read(r));
        else
            value(r->fieldValue(i));
    }
    // Leaves only the open set; its number stays, so a later occurrence becomes a reference.
    m_open.remove(r);
}

void OfflinePageWriter::list(const QVariantList &items)
{
    tag(Format::List);
    varint(quint64(items.size()));
    for (const QVariant &item : items)
        value(item);
}

void OfflinePageWriter::value(const QVariant &v)
{
    if (!v.isValid()) {
        tag(Format::Absent);
        return;
    }
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<RecordRef>()) {
        record(v.value<RecordRef>().data());
        return;
    }
    if (type == QMetaType::fromType<QSharedPointer<RecordList>>()) {
        const auto l = v.value<QSharedPointer<RecordList>>();
        // A null list is absent, while an empty one is a list of length 0.
        if (l)
            list(*l->array());
        else
            tag(Format::Absent);
        return;
    }
    if (type == QMetaType::fromType<PlainArray>()) {
        const auto a = v.value<PlainArray>();
        if (a)
            list(*a);
        else
            tag(Format::Absent);
        return;
    }
    switch (type.id()) {
    case QMetaType::QString:
        string(v.toString());
        return;
    case QMetaType::Bool:
        tag(v.toBool() ? Format::True : Format::False);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        integer(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        real(v.toDouble());
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        list(v.toList());
        return;
    default:
        string(v.toString());
        return;
    }
}
