/*
 * Answers questions about one record by field name: the name is looked up in the type's table, and
 * the index found leads to the field's description or to the record's value. Each lookup brings
 * the wording of its own error, which raise() completes and throws. Validity is worked out once
 * per record and kept in the record's extras, so each of the three validity readers runs
 * computeValidity() before it reads them.
 */
#include "EntityMetadata.h"

#include "Record.h"

#include <QLatin1String>

// The record becomes the QObject parent and so deletes this object with itself. The type is held
// by reference and must outlive both.
EntityMetadata::EntityMetadata(Record *record, const RecordType &type)
    : QObject(record)
    , m_record(record)
    , m_type(type)
{ }

void EntityMetadata::raise(const QString &name, const char *text) const
{
    // The text brings the blanks at both its ends, since nothing is put between the three parts.
    throw RecordError(name + QLatin1String(text) + m_type.name());
}

int EntityMetadata::requireIndex(const QString &name, const char *text) const
{
    const int i = m_type.indexOf(name);
    if (i < 0)
        raise(name, text);
    // Never negative, because raise() does not return; callers index the field table with it
    // unchecked.
    return i;
}

// Every list of fields (property, data, non-derived) is the property list.
void EntityMetadata::requireProperty(const QString &name, const char *text) const
{
    requireIndex(name, text);
}

static QString kindName(FieldKind kind, const RecordType *type)
{
    // clang-format off
    switch (kind) {
    case FieldKind::String: return QStringLiteral("string");
    case FieldKind::Int: return QStringLiteral("int");
    case FieldKind::Bool: return QStringLiteral("boolean");
    case FieldKind::Double: return QStringLiteral("double");
    case FieldKind::Untyped: return QStringLiteral("anyType");
    // A record field without a declared type yields an empty name, not an error.
    case FieldKind::Record: return type ? type->name() : QString();
    case FieldKind::List: return QStringLiteral("list");
    }
    // clang-format on
    return QString();
}

QString EntityMetadata::getCollectionBase(const QString &name) const
{
    const FieldInfo *f = m_type.field(name);
    // An unknown name and a field that is no list get the same message. As raise() does not
    // return, f is not null below.
    if (!f || f->kind != FieldKind::List)
        raise(name, " is not a collection property of entity ");
    return kindName(f->elementKind, f->elementType);
}

QString EntityMetadata::getPropertyType(const QString &name) const
{
    const int i = requireIndex(name, " is not a property of ");
    const FieldInfo &f = m_type.fields()[i];
    return kindName(f.kind, f.recordType);
}

QStringList EntityMetadata::getDependants(const QString &name) const
{
    // Called for its exception only: a known name has no dependants, an unknown one must still
    // raise.
    requireProperty(name, " is not a data property of entity ");
    return {};
}

QVariant EntityMetadata::getValue(const QString &name) const
{
    return m_record->fieldValue(requireIndex(name, " does not exist for entity "));
}

void EntityMetadata::setValue(const QString &name, const QVariant &value)
{
    m_record->setFieldValue(requireIndex(name, " is not a modifiable property of entity "), value);
}

bool EntityMetadata::isAvailable(const QString &name) const
{
    requireProperty(name, " does not exist for entity ");
    return true;
}

QStringList EntityMetadata::getDependantInvalidConstraints(const QString &name) const
{
    requireProperty(name, " is not a data property of entity ");
    return {};
}

const QVariantMap &EntityMetadata::getPropertyStyle(const QString &) const
{
    // Static, so that the returned reference stays valid after the call. The name is not checked
    // here.
    static const QVariantMap style;
    return style;
}

bool EntityMetadata::isValid()
{
    computeValidity();
    return m_record->extras().valid;
}

QStringList EntityMetadata::invalidConstraints()
{
    computeValidity();
    return m_record->extras().invalidConstraints;
}

QStringList EntityMetadata::validationFailureMessages()
{
    computeValidity();
    return m_record->extras().validationFailureMessages;
}

void EntityMetadata::computeValidity()
{
    Record::Extras &e = m_record->extras();
    if (e.validityComputed)
        return;
    // Set before the lists are taken: a slot of propertyChange that asks for validity comes back
    // in here and must return at once instead of recursing.
    e.validityComputed = true;
    // No type of the contract declares constraints.
    const QStringList invalid;
    const QStringList messages;
    takeList(e.invalidConstraints, invalid, QStringLiteral("invalidConstraints"));
    takeList(e.validationFailureMessages, messages, QStringLiteral("validationFailureMessages"));
    e.valid = invalid.isEmpty();
}

void EntityMetadata::takeList(QStringList &stored, const QStringList &value, const QString &property)
{
    // Only two empty lists count as unchanged; equal lists with entries are still announced.
    if (stored.isEmpty() && value.isEmpty())
        return;
    // The new list is stored before the signal, so a slot that reads the property finds the new
    // value.
    const QStringList old = std::exchange(stored, value);
    emit propertyChange(this, property, old, value);
}
