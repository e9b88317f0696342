#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QtNumeric>

#include <type_traits>

class Record;
class RecordList;

// The change rules by field kind: an assignment stores and announces only when it is a change.
namespace RecordRules {

// An absent (null) text differs from an empty one.
inline bool isChange(const QString &stored, const QString &value)
{
    return stored.isNull() != value.isNull() || stored != value;
}
inline bool isChange(int stored, int value)
{
    return stored != value;
}
inline bool isChange(bool stored, bool value)
{
    return stored != value;
}
// Steps of 0.0001 or less are lost, and a number is never set back to NaN.
inline bool isChange(double stored, double value)
{
    return qIsNaN(stored) || qAbs(value - stored) > 0.0001;
}
// Texts, numbers and booleans by value, objects by identity.
bool isChange(const QVariant &stored, const QVariant &value);
// Records and lists by identity.
template<class T> bool isChange(const QSharedPointer<T> &stored, const QSharedPointer<T> &value)
{
    return stored != value;
}

template<class T> QVariant toVariant(const T &value)
{
    return QVariant::fromValue(value);
}
inline QVariant toVariant(const QVariant &value)
{
    return value;
}
// Records travel as RecordRef, lists as QSharedPointer<RecordList>; absent as an invalid QVariant.
template<class T> QVariant toVariant(const QSharedPointer<T> &value)
{
    if (!value)
        return QVariant();
    if constexpr (std::is_base_of_v<Record, T>)
        return QVariant::fromValue(QSharedPointer<Record>(value));
    else
        return QVariant::fromValue(value);
}

} // namespace RecordRules
