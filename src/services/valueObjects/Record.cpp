/*
 * Implements what records of every type share: parts made on first use, the tracking of change
 * listeners, the conversion of QVariants to field values, and an estimate of heap use. Connecting
 * to propertyChange sets a flag at once, while disconnecting only asks for a later recheck. The
 * list and record conversions turn an invalid QVariant into a null pointer and throw RecordError
 * for a value of the wrong type. The footprint functions add up per-object estimates in a walk
 * over everything reachable. The change rule for untyped values closes the file.
 */
#include "Record.h"

#include "EntityMetadata.h"
#include "RecordList.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QSet>

Q_LOGGING_CATEGORY(lcRecords, "skarnel.records")

// Every record's QVariants must convert before the first record exists.
static void registerRecordMetaTypes()
{
    Record::registerMetaTypes();
}
Q_CONSTRUCTOR_FUNCTION(registerRecordMetaTypes)

Record::Record() = default;

Record::~Record() = default;

// Made on first use, so a record that never needs them pays for a pointer only. Code that merely
// resets something should test m_extras instead, as clearChangedObjects() does.
Record::Extras &Record::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

// Every call raises the count and returns that many references to this same record: the first call
// after clearChangedObjects() gives a list of one, the third a list of three.
QList<RecordRef> Record::getChangedObjects()
{
    Extras &e = extras();
    ++e.changedObjects;
    return QList<RecordRef>(e.changedObjects, sharedFromThis());
}

void Record::clearChangedObjects()
{
    if (m_extras)
        m_extras->changedObjects = 0;
}

void Record::setManagingService(QObject *service)
{
    extras().managingService = service;
}

EntityMetadata *Record::_model() const
{
    // Made when first asked for, which is why a const getter has to cast: the new metadata object
    // takes the record as its parent and needs it non-const.
    if (!m_model)
        m_model = const_cast<Record *>(this)->createMetadata();
    return m_model;
}

void Record::set_model(EntityMetadata *model)
{
    // Read through _model() so that listeners get a real old object even if none was made yet. The
    // old one is not deleted here.
    EntityMetadata *old = _model();
    if (old == model)
        return;
    m_model = model;
    // The QVariants are built only when somebody listens; _modelChanged() goes out either way.
    if (hasChangeListeners())
        announce(QStringLiteral("_model"), QVariant::fromValue(old), QVariant::fromValue(model));
    emit _modelChanged();
}

void Record::registerMetaTypes()
{
    qRegisterMetaType<RecordRef>();
    qRegisterMetaType<PlainArray>();
    qRegisterMetaType<QSharedPointer<RecordList>>();
    qRegisterMetaType<EntityMetadata *>();
    qRegisterMetaType<RecordList *>();
}

static const QMetaMethod &propertyChangeSignal()
{
    // Looked up once, since every connect and disconnect on a record compares against it.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&Record::propertyChange);
    return signal;
}

void Record::connectNotify(const QMetaMethod &signal)
{
    if (signal == propertyChangeSignal())
        m_listened = true;
}

void Record::disconnectNotify(const QMetaMethod &signal)
{
    // An invalid method: disconnected from everything.
    if (!signal.isValid() || signal == propertyChangeSignal())
        m_recheckListeners = true;
}

// A disconnect does not tell whether other listeners remain, so it only sets the recheck flag. The
// real state is asked from Qt here and kept in m_listened until the next disconnect.
bool Record::recheckListeners() const
{
    m_recheckListeners = false;
    m_listened = isSignalConnected(propertyChangeSignal());
    return m_listened;
}

void Record::announce(const QString &property, const QVariant &oldValue, const QVariant &newValue)
{
    emit propertyChange(this, property, oldValue, newValue);
}

// The index serves only to name the field in the error. Types are compared exactly, so a value
// that could merely be converted to a list, such as a string list, is refused.
QSharedPointer<RecordList> Record::listValue(const QVariant &value, int index) const
{
    if (!value.isValid())
        return {};
    const QMetaType type = value.metaType();
    // The same list object is passed on, not a copy: the field then shares it with whoever else
    // holds it.
    if (type == QMetaType::fromType<QSharedPointer<RecordList>>())
        return value.value<QSharedPointer<RecordList>>();
    if (type == QMetaType::fromType<PlainArray>())
        return RecordList::wrap(value.value<PlainArray>());
    if (type == QMetaType::fromType<QVariantList>())
        return RecordList::wrap(PlainArray::create(value.toList()));
    if (type == QMetaType::fromType<RecordList *>()) {
        QSharedPointer<RecordList> list;
        takeShared(value.value<RecordList *>(), list);
        return list;
    }
    throw RecordError(
        QStringLiteral("value of ") + recordType().fields()[index].name + QStringLiteral(" must be a collection"));
}

RecordRef Record::recordRefValue(const QVariant &value, int index) const
{
    if (!value.isValid())
        return {};
    RecordRef r;
    if (value.metaType() == QMetaType::fromType<RecordRef>()) {
        r = value.value<RecordRef>();
    } else if (value.metaType().flags() & QMetaType::PointerToQObject) {
        // The cast gives null for a QObject that is not a record, which the check at the end
        // refuses.
        r = sharedRecord(qobject_cast<Record *>(value.value<QObject *>()));
    } else if (value.canConvert<QObject *>()) {
        // A typed QSharedPointer<X>: registered smart pointers convert to QObject*.
        r = sharedRecord(qobject_cast<Record *>(value.value<QObject *>()));
    } else if (value.isNull()) {
        return {};
    }
    const FieldInfo &f = recordType().fields()[index];
    // A valid QVariant that led to no record is refused like one of another type. Types are
    // compared by address, so each must exist as a single RecordType object; a field without a
    // declared type takes any record.
    if (!r || (f.recordType && &r->recordType() != f.recordType))
        throwNotOfType(f);
    return r;
}

void Record::throwNotOfType(const FieldInfo &field)
{
    throw RecordError(QStringLiteral("value of ") + field.name + QStringLiteral(" must be a record of type ")
        + (field.recordType ? field.recordType->name() : QString()));
}

double Record::doubleValue(const QVariant &value)
{
    return value.isValid() ? value.toDouble() : qQNaN();
}

RecordRef Record::sharedRecord(Record *record)
{
    if (!record)
        return {};
    // Joins the reference count the record already has. A new QSharedPointer made from the bare
    // pointer would be a second owner and delete the record twice.
    RecordRef r = record->sharedFromThis();
    if (!r)
        qCWarning(lcRecords) << "ignoring a record that is not held by a shared pointer";
    return r;
}

// Calibrated against the heap that decoding a page takes (glibc malloc, Qt 6.4, 64-bit): a QObject
// allocates its private part (~120 bytes); make_shared adds the reference counts; every
// allocation costs 16 bytes of its own and is rounded up to 16.
namespace {
constexpr qsizetype QOBJECT_PRIVATE_BYTES = 120;
constexpr qsizetype SHARED_POINTER_BYTES = 16;
constexpr qsizetype ALLOCATION_BYTES = 16;

qsizetype allocation(qsizetype bytes)
{
    // Adding 15 before the whole-number division rounds up: 120 bytes give 151 / 16 = 9 units, so
    // 144 bytes.
    return (bytes + ALLOCATION_BYTES + 15) / 16 * 16;
}
} // namespace

qsizetype Record::objectFootprint(size_t size)
{
    // Two allocations: a class of 100 bytes counts 144 for the object with its reference counts
    // and 144 for the private part, 288 in all.
    return allocation(qsizetype(size) + SHARED_POINTER_BYTES) + allocation(QOBJECT_PRIVATE_BYTES);
}

qsizetype Record::stringFootprint(const QString &s)
{
    // Empty strings share one static buffer. A text that several fields share (the decoder shares
    // the ones that repeat) is counted by each for its part.
    if (s.isEmpty())
        return 0;
    const QArrayData *d = const_cast<QString &>(s).data_ptr().d_ptr();
    // Text without a counted header, such as a QStringLiteral, has a null d and counts as held
    // once. The lower bound of 1 keeps the division valid.
    const int holders = d ? std::max(1, d->ref_.loadRelaxed()) : 1;
    // Two bytes per character and one more character for the terminator. A capacity of 20 gives 58
    // bytes, 80 as an allocation; with four holders each counts 20.
    return allocation(16 + 2 * (s.capacity() + 1)) / holders;
}

qsizetype Record::variantFootprint(const QVariant &value)
{
    // Only text is counted here. Records and lists inside a QVariant are left to FootprintWalk,
    // which would otherwise count them a second time.
    return value.typeId() == QMetaType::QString ? stringFootprint(value.toString()) : 0;
}

namespace {

// Every record and list reached from where it starts, each once: a work list instead of recursion,
// so that neither a deep chain nor a cycle takes the stack.
class FootprintWalk : public FieldVisitor
{
public:
    qsizetype bytes = 0;

    void add(const Record *record)
    {
        if (record && !m_seen.contains(record)) {
            // Marked when queued, not when taken out, so that an object reached again while it
            // waits is not queued twice.
            m_seen.insert(record);
            m_records.append(record);
        }
    }
    void add(const RecordList *list)
    {
        if (list && !m_seen.contains(list)) {
            m_seen.insert(list);
            m_lists.append(list);
        }
    }
    void add(const QVariant &value)
    {
        // Reads the shared pointer in place, without a copy that would touch its reference count.
        // Values of other types lead nowhere and are passed over.
        if (value.metaType() == QMetaType::fromType<RecordRef>())
            add(static_cast<const RecordRef *>(value.constData())->data());
        else if (value.metaType() == QMetaType::fromType<QSharedPointer<RecordList>>())
            add(static_cast<const QSharedPointer<RecordList> *>(value.constData())->data());
    }

    qsizetype run()
    {
        // The order in which the two lists are emptied does not matter to the sum, as each object
        // enters only once.
        while (!m_records.isEmpty() || !m_lists.isEmpty()) {
            if (!m_lists.isEmpty()) {
                const RecordList *list = m_lists.takeLast();
                bytes += list->ownFootprint();
                for (const QVariant &element : std::as_const(*list->array()))
                    add(element);
            } else {
                const Record *record = m_records.takeLast();
                bytes += record->ownFootprint();
                // Calls back into the overrides below, which queue the records and lists that the
                // fields refer to.
                record->visitFields(*this);
            }
        }
        return bytes;
    }

private:
    // Text and plain values lead to no further object, so the walk ignores them.
    void string(int, const QString &) override { }
    void integer(int, int) override { }
    void boolean(int, bool) override { }
    void number(int, double) override { }
    void untyped(int, const QVariant &value) override { add(value); }
    void record(int, const Record *value) override { add(value); }
    void list(int, const RecordList *value) override { add(value); }

    QSet<const void *> m_seen;
    QList<const Record *> m_records;
    QList<const RecordList *> m_lists;
};

} // namespace

// Shared parts count in full for each record that reaches them, so adding the footprints of two
// records may count the same list twice.
qsizetype Record::footprint() const
{
    FootprintWalk walk;
    walk.add(this);
    return walk.run();
}

// Defined here because the walk class is local to this file.
qsizetype RecordList::footprint() const
{
    FootprintWalk walk;
    walk.add(this);
    return walk.run();
}

void Record::warnUnshared()
{
    qCWarning(lcRecords) << "ignoring an object that no shared pointer holds";
}

// Bool is left out on purpose of the rule below: true against 1 then differs in type and is a
// change.
static bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool RecordRules::isChange(const QVariant &stored, const QVariant &value)
{
    if (stored.isValid() != value.isValid())
        return true;
    if (!stored.isValid())
        return false;
    // Numbers compare by value across their types, so 3 against 3.0 is no change. NaN never equals
    // itself, so NaN against NaN is one.
    if (isNumber(stored) && isNumber(value))
        return stored.toDouble() != value.toDouble();
    // Must follow the number test, or an int replaced by an equal double would count as a change.
    // The text "5" against the number 5 ends here as a change.
    if (stored.metaType() != value.metaType())
        return true;
    if (stored.typeId() == QMetaType::QString)
        return isChange(stored.toString(), value.toString());
    // Objects and shared pointers compare by identity, other values by their own equality.
    return stored != value;
}
