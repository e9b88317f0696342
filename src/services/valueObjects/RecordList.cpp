/*
 * Presents a shared QVariantList both as a Qt list model and through indexed reads, without
 * copying the array. recordAt() and get() read through at(), which turns a bad index into an
 * invalid QVariant; values bound for QML also pass through forQml(), which swaps a RecordRef for
 * its raw QObject pointer. The ownership hook is one static pointer shared by all lists, and get()
 * skips it while it is null.
 */
#include "RecordList.h"

static void (*s_qmlOwnershipHook)(QObject *) = nullptr;

RecordList::RecordList(const PlainArray &array)
    : m_array(array ? array : PlainArray::create())
{ }

RecordList::~RecordList() = default;

QSharedPointer<RecordList> RecordList::create(const PlainArray &array)
{
    return QSharedPointer<RecordList>::create(array);
}

QSharedPointer<RecordList> RecordList::wrap(const PlainArray &array)
{
    return array ? create(array) : QSharedPointer<RecordList>();
}

QVariant RecordList::at(int i) const
{
    return i >= 0 && i < m_array->size() ? m_array->at(i) : QVariant();
}

RecordRef RecordList::recordAt(int i) const
{
    const QVariant v = at(i);
    // The metatype must match exactly: an element stored as a typed pointer such as
    // QSharedPointer<Tree> gives null here, not a converted record.
    return v.metaType() == QMetaType::fromType<RecordRef>() ? v.value<RecordRef>() : RecordRef();
}

qsizetype RecordList::ownFootprint() const
{
    // The list model (a QObject), its shared array, and a QVariant per element.
    qsizetype bytes = Record::objectFootprint(sizeof(RecordList)) + Record::objectFootprint(0)
        + qsizetype(m_array->capacity() * sizeof(QVariant));
    for (const QVariant &element : std::as_const(*m_array))
        bytes += Record::variantFootprint(element);
    return bytes;
}

void RecordList::append(const QVariant &value)
{
    // The row is taken before the append, since views must hear of the insertion first: on a list
    // of 3 it is 3. Another list over the same array is not told.
    const int row = size();
    beginInsertRows(QModelIndex(), row, row);
    m_array->append(value);
    endInsertRows();
    emit countChanged();
}

void RecordList::arrayChanged()
{
    beginResetModel();
    endResetModel();
    emit countChanged();
}

QVariant RecordList::forQml(const QVariant &element) const
{
    if (element.metaType() == QMetaType::fromType<RecordRef>())
        return QVariant::fromValue(static_cast<QObject *>(element.value<RecordRef>().data()));
    return element;
}

QVariant RecordList::get(int i) const
{
    const QVariant v = forQml(at(i));
    if (s_qmlOwnershipHook && (v.metaType().flags() & QMetaType::PointerToQObject)) {
        if (QObject *o = v.value<QObject *>())
            s_qmlOwnershipHook(o);
    }
    return v;
}

int RecordList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : size();
}

QVariant RecordList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size())
        return QVariant();
    if (role == ModelDataRole || role == Qt::DisplayRole)
        return forQml(m_array->at(index.row()));
    return QVariant();
}

QHash<int, QByteArray> RecordList::roleNames() const
{
    return { { ModelDataRole, "modelData" } };
}

void RecordList::setQmlOwnershipHook(void (*hook)(QObject *))
{
    s_qmlOwnershipHook = hook;
}
