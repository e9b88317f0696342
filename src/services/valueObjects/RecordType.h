#pragma once

#include "FieldInfo.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QStringView>
#include <QVector>

class Record;

// The tables of one record type: its name and its fields in declared order. skgen writes one
// instance per type of the contract (_<Type>EntityMetadata::ENTITY_TYPE); the reply decoder and
// EntityMetadata read them.
class RecordType
{
public:
    using Factory = QSharedPointer<Record> (*)();

    RecordType(const QString &name, const QVector<FieldInfo> &fields, Factory factory);
    RecordType(const RecordType &) = delete;
    RecordType &operator=(const RecordType &) = delete;

    QString name() const { return m_name; }
    const QVector<FieldInfo> &fields() const { return m_fields; }
    // -1 if the type has no such field.
    int indexOf(QStringView fieldName) const;
    const FieldInfo *field(QStringView fieldName) const;

    // All field names, in declared order, and the list fields among them.
    const QStringList &propertyNames() const { return m_propertyNames; }
    const QStringList &collectionNames() const { return m_collectionNames; }

    // A new record of this type.
    QSharedPointer<Record> create() const { return m_factory(); }

    static const RecordType *byName(QStringView name);
    // The contract's record types in declared order (written by skgen).
    static QList<const RecordType *> all();

private:
    QString m_name;
    QVector<FieldInfo> m_fields;
    QStringList m_propertyNames;
    QStringList m_collectionNames;
    Factory m_factory;
};
