#pragma once

#include <QVariant>
#include <QVariantList>

#include <vector>

#include "services/http/json/RecordCounts.h"
#include "services/valueObjects/FieldVisitor.h"

// How many records the JSON output of a value would hold. A record is written out wherever it is
// reached, so the records that a reply's references share can make a small reply a huge tree of
// paths (a diamond of 40 levels: 41 records, 2^40 paths) or, holding themselves, an endless one.
// Counted over the distinct records, each once (remembered), without recursion: as long as there
// are distinct records, whatever the output would be.
class WrittenRecords : private FieldVisitor
{
public:
    explicit WrittenRecords(qint64 limit)
        : m_limit(limit)
    { }

    // At most limit + 1; -1 when a record holds itself.
    qint64 of(const QVariant &value);

private:
    struct Frame
    {
        const Record *record;
        size_t begin; // its children in m_children
        size_t next;
        size_t end;
        qint64 sum;
    };

    qint64 capped(qint64 n) const;
    qint64 count(const Record *root);
    // r is in the table as open.
    void enter(const Record *r, std::vector<Frame> &stack);
    // The records a value holds, through lists of any nesting.
    void gather(const QVariant &v, int depth);
    void gather(const QVariantList &items, int depth);

    void string(int, const QString &) override { }
    void integer(int, int) override { }
    void boolean(int, bool) override { }
    void number(int, double) override { }
    void untyped(int, const QVariant &value) override { gather(value, 0); }
    void record(int, const Record *value) override;
    void list(int, const RecordList *value) override;

    static constexpr int MAX_LIST_NESTING = 256;
    const qint64 m_limit;
    std::vector<const Record *> m_children; // the children of every record on the stack, in turn
    RecordCounts m_counts;
    bool m_cycle = false;
};
