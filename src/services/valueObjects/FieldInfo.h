#pragma once

#include <QString>

#include "FieldSetter.h"

class RecordType;

// The kinds of value a record field holds; each kind has its own change rule (RecordRules.h).
enum class FieldKind { String, Int, Bool, Double, Untyped, Record, List };

// One field of a record type, as the contract declares it.
struct FieldInfo
{
    QString name;
    FieldKind kind;
    const RecordType *recordType; // Record kind: the field's record type, else null
    FieldKind elementKind; // List kind: Record, Int, String (Untyped when undeclared)
    const RecordType *elementType; // List of records: their type, else null
    FieldSetter set = {}; // the typed setter (none in tables written by hand)
};
