#pragma once

#include "FieldInfo.h"

#include <QString>
#include <QVector>

// One argument of a service operation: its part name and its schema type, e.g. "int", "anyType"
// or "resargs" (a list), as the contract writes it without prefix.
struct OperationArgument
{
    QString name;
    QString xsdType;
    FieldKind kind;
};

// One operation of the service, as skgen reads it from the contract (_Super_Sk::operations()).
struct OperationInfo
{
    QString name;
    QVector<OperationArgument> arguments;
    bool hasResult;
    FieldKind resultKind;
    const RecordType *resultType; // Record result: its type
    FieldKind elementKind; // List result: the element kind (Record, Int, String)
    const RecordType *elementType; // List of records: their type
};
