#pragma once

#include "Record.h"

#include <QAbstractListModel>
#include <QSharedPointer>

// The value of a list field: a list model over a shared plain array. It has identity (a list field
// announces a change only when another list is assigned) and wraps its array without copying it,
// so changes made to the array show through the list; call arrayChanged() after such a change to
// tell views. Elements are RecordRef for lists of records, else int or QString.
// QML uses it directly as a ListView model: role "modelData" gives the record's QObject* or the
// value.
class RecordList : public QAbstractListModel, public QEnableSharedFromThis<RecordList>
{
    Q_OBJECT
    Q_PROPERTY(int count READ size NOTIFY countChanged)

public:
    enum Roles { ModelDataRole = Qt::UserRole + 1 };

    // A list over a new empty array; over `array` (a null array counts as empty).
    explicit RecordList(const PlainArray &array = PlainArray());
    ~RecordList() override;

    static QSharedPointer<RecordList> create(const PlainArray &array = PlainArray());
    // Null when `array` is null: an absent array gives an absent list.
    static QSharedPointer<RecordList> wrap(const PlainArray &array);

    int size() const { return int(m_array->size()); }
    bool isEmpty() const { return m_array->isEmpty(); }
    QVariant at(int i) const;
    RecordRef recordAt(int i) const;
    template<class T> QSharedPointer<T> recordAt(int i) const { return qSharedPointerObjectCast<T>(recordAt(i)); }
    PlainArray array() const { return m_array; }

    // About how many bytes the list holds, with the records it reaches (see Record::footprint()).
    qsizetype footprint() const;
    // The list's own part: the model, its array and the plain values in it, without the records.
    qsizetype ownFootprint() const;

    // Appends one element and tells views.
    void append(const QVariant &value);
    // The wrapped array was changed from outside.
    void arrayChanged();

    // For QML: records come as their QObject*, other values as they are.
    Q_INVOKABLE QVariant get(int i) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Set by the QML layer: gives a record handed to QML through get() C++ ownership.
    static void setQmlOwnershipHook(void (*hook)(QObject *));

signals:
    void countChanged();

private:
    QVariant forQml(const QVariant &element) const;

    PlainArray m_array;
};
