#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaProperty>

class RecordType;

// The offline store's page form, shared by its writer and its reader: the tag before every value,
// the header (MAGIC, then the fingerprint of the record types' fields), and the table of the
// record types in the order their indexes name them.
class OfflinePageFormat
{
public:
    // One byte before every value.
    enum Tag : quint8 {
        Absent = 0,
        EmptyString = 1,
        String = 2, // length, UTF-8 bytes; enters the string table
        StringRef = 3, // index into the string table: repeated texts are stored and read once
        Int = 4, // zigzag varint
        False = 5,
        True = 6,
        Double = 7, // 8 bytes, little endian
        NewRecord = 8, // type index, then every field in declared order; enters the record table
        SharedRecord = 9, // index into the record table
        List = 10, // count, then the elements
    };

    static constexpr char MAGIC[4] = { 'S', 'K', 'P', '1' };
    static constexpr int HEADER_SIZE = 4 + 8;

    // The field whose getter shows something other than what was sent (a label reduced to plain
    // text) is read through its raw property instead.
    struct TypeInfo
    {
        int index = -1;
        int labelField = -1;
        QMetaProperty rawLabel;
    };

    struct Table
    {
        QList<const RecordType *> types;
        QHash<const RecordType *, TypeInfo> info;
        // 8 bytes naming the record types and their fields in declared order.
        QByteArray fingerprint;
    };

    // Worked out once, from the record types of the contract.
    static const Table &table();
};
