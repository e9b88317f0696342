/*
 * Derives the name lists of a record type from its field table once, at construction, and answers
 * lookups by linear, case-sensitive search.
 */
#include "RecordType.h"

RecordType::RecordType(const QString &name, const QVector<FieldInfo> &fields, Factory factory)
    : m_name(name)
    , m_fields(fields)
    , m_factory(factory)
{
    m_propertyNames.reserve(m_fields.size());
    for (const FieldInfo &f : m_fields) {
        m_propertyNames.append(f.name);
        if (f.kind == FieldKind::List)
            m_collectionNames.append(f.name);
    }
}

int RecordType::indexOf(QStringView fieldName) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == fieldName)
            return i;
    }
    return -1;
}

const FieldInfo *RecordType::field(QStringView fieldName) const
{
    const int i = indexOf(fieldName);
    // The pointer leads into this type's own table, so it is valid only as long as the type.
    return i < 0 ? nullptr : &m_fields[i];
}

const RecordType *RecordType::byName(QStringView name)
{
    // Built once, on the first lookup, then reused.
    static const QList<const RecordType *> types = all();
    for (const RecordType *t : types) {
        if (t->name() == name)
            return t;
    }
    return nullptr;
}
