#pragma once

#include "RecordType.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Record;

// The metadata object of one record (Record::_model()): its type's tables and the answers the
// reply decoder and the forms ask for. A name that a list does not hold raises RecordError with
// the name, a fixed text and the entity name, e.g. "n is not a property of Tree". The generated
// _<Type>EntityMetadata classes only bind a record to its type's tables.
//
// Types are named as the contract writes them: "string", "int", "boolean", "double", "anyType",
// a record type's name, or "list"; list element types are a record type's name, "int" or
// "string".
class EntityMetadata : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isValid READ isValid)
    Q_PROPERTY(QStringList invalidConstraints READ invalidConstraints)
    Q_PROPERTY(QStringList validationFailureMessages READ validationFailureMessages)

public:
    EntityMetadata(Record *record, const RecordType &type);

    Record *record() const { return m_record; }
    const RecordType &recordType() const { return m_type; }

    QString getEntityName() const { return m_type.name(); }

    QStringList getProperties() const { return m_type.propertyNames(); }
    QStringList getDataProperties() const { return m_type.propertyNames(); }
    QStringList getNonDerivedProperties() const { return m_type.propertyNames(); }
    QStringList getUnguardedProperties() const { return m_type.propertyNames(); }
    QStringList getAlwaysAvailableProperties() const { return m_type.propertyNames(); }
    QStringList getAssociationProperties() const { return {}; }
    QStringList getRequiredProperties() const { return {}; }
    QStringList getGuardedProperties() const { return {}; }
    QStringList getDerivedProperties() const { return {}; }
    QStringList getSourceProperties() const { return {}; }
    QStringList getDependedOnServices() const { return {}; }
    QStringList getCollectionProperties() const { return m_type.collectionNames(); }

    QString getCollectionBase(const QString &name) const;
    QString getPropertyType(const QString &name) const;
    QStringList getDependants(const QString &name) const;
    QVariant getValue(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    bool isAvailable(const QString &name) const;
    QStringListIterator getAvailableProperties() const { return QStringListIterator(m_type.propertyNames()); }
    QString getMappedByProperty(const QString &) const { return QString(); }
    int getPropertyLength(const QString &) const { return 0; }
    QVariantMap getIdentityMap() const { return QVariantMap(); }

    // The validity cache: computed on the first read, then kept.
    bool isValid();
    QStringList invalidConstraints();
    QStringList validationFailureMessages();
    QStringList getDependantInvalidConstraints(const QString &name) const;
    QStringList getPropertyValidationFailureMessages(const QString &) const { return {}; }

    QVariant getStyle(const QString &) const { return QVariant(); }
    // One empty display style shared by every field.
    const QVariantMap &getPropertyStyle(const QString &) const;

signals:
    void propertyChange(QObject *source, const QString &property, const QVariant &oldValue, const QVariant &newValue);

private:
    int requireIndex(const QString &name, const char *text) const;
    void requireProperty(const QString &name, const char *text) const;
    [[noreturn]] void raise(const QString &name, const char *text) const;
    void computeValidity();
    void takeList(QStringList &stored, const QStringList &value, const QString &property);

    Record *m_record;
    const RecordType &m_type;
};
