#pragma once

#include <QSharedPointer>

#include <type_traits>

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

    // The entry with `f` set, by the setter's type (a generated lambda with a unary +).
    template<class F> static FieldSetter of(F f)
    {
        FieldSetter s;
        if constexpr (std::is_same_v<F, String>)
            s.string = f;
        else if constexpr (std::is_same_v<F, Int>)
            s.integer = f;
        else if constexpr (std::is_same_v<F, Bool>)
            s.boolean = f;
        else if constexpr (std::is_same_v<F, Double>)
            s.number = f;
        else if constexpr (std::is_same_v<F, Untyped>)
            s.untyped = f;
        else if constexpr (std::is_same_v<F, RecordValue>)
            s.record = f;
        else if constexpr (std::is_same_v<F, List>)
            s.list = f;
        else
            static_assert(sizeof(F) == 0, "not the type of a field's setter");
        return s;
    }
};
