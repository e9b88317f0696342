#pragma once

#include <QString>
#include <QVariant>

class Record;
class RecordList;

// Receives a record's fields in declared order, by kind and as stored (Record::visitFields): for
// writers that go over many records, without a QVariant per field. A record class's overriding
// getter is not consulted; read it through Record::fieldValue() where that matters.
class FieldVisitor
{
public:
    virtual ~FieldVisitor() = default;

    virtual void string(int index, const QString &value) = 0;
    virtual void integer(int index, int value) = 0;
    virtual void boolean(int index, bool value) = 0;
    virtual void number(int index, double value) = 0;
    virtual void untyped(int index, const QVariant &value) = 0;
    // Null when absent.
    virtual void record(int index, const Record *value) = 0;
    virtual void list(int index, const RecordList *value) = 0;
};
