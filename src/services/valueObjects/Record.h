#pragma once

// Records: the typed values into which the service's replies are decoded.
//
// Ownership: a record is a QObject without parent, created through its type's create() (or
// RecordType::create()) and always held by QSharedPointer: RecordRef, or a typed
// QSharedPointer<Tree>. Every holder -- a parent record's field, a RecordList, the page-tree cache,
// the element-style registry, a screen's C++ holder -- keeps a strong reference, and a record lives
// as long as its last holder. sharedFromThis() gives back the shared pointer of a raw one (as QML
// hands it back). Links that point up a tree (Treenode's parent) are weak, so that no cycle keeps
// a page alive. QML sees raw pointers with C++ ownership, through Q_PROPERTYs.
//
// Reflective access: recordType() gives the field table; fieldValue(i) reads through the getter,
// setFieldValue(i, v) assigns through the setter (and may throw RecordError). Values in a QVariant:
//   String  QString (null = absent, empty = empty)   Int int   Bool bool   Double double
//   Untyped any QVariant (invalid = absent)
//   Record  RecordRef (or a typed QSharedPointer<X>, or the record's QObject*); invalid = absent
//   List    QSharedPointer<RecordList> (stored as is), PlainArray (wrapped without copying),
//           QVariantList (wrapped), invalid (absent); anything else throws
//           RecordError("value of <field> must be a collection").
//
// Each setter follows the change rule of its kind (RecordRules.h), then emits propertyChange
// (only built when somebody listens) and the field's NOTIFY signal, before it returns.
//
// Typed records (generated _Super_<Type>, record class <Type>), for a field x:
//   x()            the value: QString / int / bool / double / QVariant, or a raw X* / RecordList*
//   xRef()         record and list fields: the shared pointer
//   setX(...)      scalars by value; records from QSharedPointer<X> or X*; lists from
//                  QSharedPointer<RecordList>, PlainArray or RecordList* (clear with a null
//                  QSharedPointer<RecordList>)
//   xChanged()     the NOTIFY signal of Q_PROPERTY x
//   Field_x        the field's index for fieldValue/setFieldValue
// plus <Type>::create() and _Super_<Type>::staticRecordType(). Scalar accessors and the
// shared-pointer setters are virtual, so that a record class can override them.

#include "FieldVisitor.h"
#include "RecordError.h"
#include "RecordRules.h"
#include "RecordType.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QVariant>

#include <memory>
#include <utility>

class EntityMetadata;
class Record;
class RecordList;

using RecordRef = QSharedPointer<Record>;
// A shared plain array; a list field wraps it without copying it.
using PlainArray = QSharedPointer<QVariantList>;

Q_MOC_INCLUDE("services/valueObjects/EntityMetadata.h")

class Record : public QObject, public QEnableSharedFromThis<Record>
{
    Q_OBJECT
    Q_PROPERTY(EntityMetadata *_model READ _model WRITE set_model NOTIFY _modelChanged)

public:
    ~Record() override;

    virtual const RecordType &recordType() const = 0;

    // By field index (RecordType::fields()).
    virtual QVariant fieldValue(int index) const = 0;
    virtual void setFieldValue(int index, const QVariant &value) = 0;
    // Every field in declared order, as stored.
    virtual void visitFields(FieldVisitor &visitor) const = 0;

    // About how many bytes of memory the record holds, with the records and lists it reaches: what
    // a cache weighs it by. Each record and list counts once however often it is reached, so the
    // walk takes as long as there are distinct records (a reply's references can make a few dozen
    // records a tree of 2^40 paths) and ends on a cycle.
    qsizetype footprint() const;
    // The record's own part of footprint(): the object and its texts and plain untyped values,
    // without the records and lists its fields hold.
    virtual qsizetype ownFootprint() const = 0;

    // The parts of ownFootprint(): the record object itself (its C++ size, plus what every QObject
    // and shared pointer allocates besides), a string's characters, an untyped value that is no
    // record or list.
    static qsizetype objectFootprint(size_t size);
    static qsizetype stringFootprint(const QString &s);
    static qsizetype variantFootprint(const QVariant &value);

    // Inserts this record at the front of the changed-objects list and returns the list.
    QList<RecordRef> getChangedObjects();
    void clearChangedObjects();
    void clearAssociations() { }
    void setManagingService(QObject *service);

    // The metadata object, made on first use (nobody can listen to its first assignment).
    EntityMetadata *_model() const;
    void set_model(EntityMetadata *model);

    // Registers the metatypes that records carry in QVariants (and their QObject* conversions).
    static void registerMetaTypes();

    // The value of a typed record setter (FieldSetter) for `field`: null stays null, a record of
    // another type than the field's throws RecordError, as setFieldValue() does.
    template<class T> static QSharedPointer<T> recordFor(const RecordRef &record, const FieldInfo &field)
    {
        if (record && field.recordType && &record->recordType() != field.recordType)
            throwNotOfType(field);
        return qSharedPointerCast<T>(record);
    }

signals:
    void propertyChange(QObject *source, const QString &property, const QVariant &oldValue, const QVariant &newValue);
    void _modelChanged();

protected:
    Record();

    virtual EntityMetadata *createMetadata() = 0;

    bool hasChangeListeners() const { return m_recheckListeners ? recheckListeners() : m_listened; }
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;
    void announce(const QString &property, const QVariant &oldValue, const QVariant &newValue);

    // Assigns by the change rule of T, announces field `index`, then emits `notify`.
    template<class Obj, class T> bool assign(T &slot, const T &value, int index, void (Obj::*notify)())
    {
        if (!RecordRules::isChange(slot, value))
            return false;
        if (hasChangeListeners()) {
            T old = std::exchange(slot, value);
            announce(recordType().fields()[index].name, RecordRules::toVariant(old), RecordRules::toVariant(slot));
        } else {
            slot = value;
        }
        (static_cast<Obj *>(this)->*notify)();
        return true;
    }

    // The conversions of setFieldValue; they throw RecordError for a value of the wrong kind.
    QSharedPointer<RecordList> listValue(const QVariant &value, int index) const;
    template<class T> QSharedPointer<T> recordValue(const QVariant &value, int index) const
    {
        const RecordRef r = recordRefValue(value, index);
        return r ? qSharedPointerCast<T>(r) : QSharedPointer<T>();
    }
    static double doubleValue(const QVariant &value);

    // The shared pointer behind a raw one that QML hands in. False (and a warning) for an object
    // that no shared pointer holds: the assignment is then ignored.
    template<class T> static bool takeShared(T *raw, QSharedPointer<T> &shared)
    {
        if (!raw) {
            shared.reset();
            return true;
        }
        shared = qSharedPointerCast<T>(raw->sharedFromThis());
        if (!shared)
            warnUnshared();
        return bool(shared);
    }
    static void warnUnshared();

private:
    friend class EntityMetadata;
    struct Extras
    {
        // Only the record itself is ever inserted, so a count stands for the list without the record
        // holding a strong reference to itself.
        int changedObjects = 0;
        bool validityComputed = false;
        bool valid = false;
        QStringList invalidConstraints;
        QStringList validationFailureMessages;
        QPointer<QObject> managingService;
    };

    RecordRef recordRefValue(const QVariant &value, int index) const;
    [[noreturn]] static void throwNotOfType(const FieldInfo &field);
    static RecordRef sharedRecord(Record *record);
    Extras &extras();

    // Changed objects, validity cache and managing service: rarely used, so made on demand.
    std::unique_ptr<Extras> m_extras;
    mutable EntityMetadata *m_model = nullptr;
    // Whether propertyChange has a listener, kept up to date as listeners come and go: setters
    // ask on every assignment. After a disconnection Qt is asked again, at the next assignment
    // (not while it disconnects, when it holds the lock that the question takes).
    bool recheckListeners() const;
    mutable bool m_listened = false;
    mutable bool m_recheckListeners = false;
};

Q_DECLARE_METATYPE(PlainArray)
