#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QVariant>

#include <cmath>

#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

// The meta-type ids of the values that hold records (a record, a record list, a shared plain
// array), looked up once, and which values a record leaves out: for the walks over decoded values
// that look at each one's type.
struct RecordValueTypes
{
    int record = qMetaTypeId<RecordRef>();
    int list = qMetaTypeId<QSharedPointer<RecordList>>();
    int array = qMetaTypeId<PlainArray>();

    static const RecordValueTypes &ids()
    {
        static const RecordValueTypes i;
        return i;
    }

    // A value that a record leaves out: never set, or (doubles) not a finite number.
    static bool isAbsent(const QVariant &v, int type)
    {
        const RecordValueTypes &i = ids();
        if (type == QMetaType::QString)
            return static_cast<const QString *>(v.constData())->isNull();
        if (type == i.record)
            return !*static_cast<const RecordRef *>(v.constData());
        if (type == i.list)
            return !*static_cast<const QSharedPointer<RecordList> *>(v.constData());
        if (type == i.array)
            return !*static_cast<const PlainArray *>(v.constData());
        if (type == QMetaType::Double || type == QMetaType::Float)
            return !std::isfinite(v.toDouble()); // NaN is a field never set; JSON has no infinities
        return type == QMetaType::UnknownType;
    }
};
