#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What skgen reads from the contract: the record types with their fields in order, and the
// operations of the port type with their arguments and results.
namespace skgen {

enum class Kind { String, Int, Bool, Double, Untyped, Record, List };

struct Type
{
    Kind kind = Kind::Untyped;
    QString record; // Record kind: the record type's name
    Kind elementKind = Kind::Untyped; // List kind
    QString elementRecord; // List of records: their type
    QString xsdName; // the schema type's local name ("int", "resargs", "Tree")
};

struct Field
{
    QString name;
    Type type;
};

struct RecordDef
{
    QString name;
    QList<Field> fields;
};

struct Operation
{
    QString name;
    QList<Field> arguments;
    bool hasResult = false;
    Type result;
};

struct Contract
{
    QList<RecordDef> records;
    QList<Operation> operations;

    const RecordDef *record(const QString &name) const;
};

// Reads the contract; on failure returns false with a message naming the line.
bool readContract(const QString &path, Contract &contract, QString &error);

} // namespace skgen
