#pragma once

#include <QSharedPointer>

class QString;
class QVariant;
class Record;
class RecordList;

// A field's setter as a plain function, for code that assigns many fields (the reply decoder):
// no QVariant on the way, and the record's own setter is what runs, overrides included. skgen
// writes one per field of the contract's types; the one that matches the field's kind is set.
struct FieldSetter
{
    using String = void (*)(Record *, const QString &);
    using Int = void (*)(Record *, int);
    using Bool = void (*)(Record *, bool);
    using Double = void (*)(Record *, double);
    using Untyped = void (*)(Record *, const QVariant &);
    using RecordValue = void (*)(Record *, const QSharedPointer<Record> &);
    using List = void (*)(Record *, const QSharedPointer<RecordList> &);

    String string = nullptr;
    Int integer = nullptr;
    Bool boolean = nullptr;
    Double number = nullptr;
    Untyped untyped = nullptr;
    RecordValue record = nullptr;
    List list = nullptr;

    static FieldSetter of(String f)
    {
        FieldSetter s;
        s.string = f;
        return s;
    }
    static FieldSetter of(Int f)
    {
        FieldSetter s;
        s.integer = f;
        return s;
    }
    static FieldSetter of(Bool f)
    {
        FieldSetter s;
        s.boolean = f;
        return s;
    }
    static FieldSetter of(Double f)
    {
        FieldSetter s;
        s.number = f;
        return s;
    }
    static FieldSetter of(Untyped f)
    {
        FieldSetter s;
        s.untyped = f;
        return s;
    }
    static FieldSetter of(RecordValue f)
    {
        FieldSetter s;
        s.record = f;
        return s;
    }
    static FieldSetter of(List f)
    {
        FieldSetter s;
        s.list = f;
        return s;
    }
};
