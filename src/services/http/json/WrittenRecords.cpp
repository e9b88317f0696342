/*
 * Counts the records in a value's output by a depth-first walk with a stack of its own. gather()
 * and the visitor callbacks append the records they meet to m_children, enter() makes the stretch
 * a record added into a Frame, and count() sums the stretches, keeping finished sums in m_counts
 * for records reached again.
 */
#include "WrittenRecords.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "services/http/json/RecordValueTypes.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

qint64 WrittenRecords::of(const QVariant &value)
{
    gather(value, 0);
    qint64 total = 0;
    // Moved out, so that count() starts with an empty m_children and may cut it back freely.
    const std::vector<const Record *> roots = std::exchange(m_children, {});
    for (const Record *r : roots) {
        const qint64 n = count(r);
        if (n < 0 || m_cycle)
            return -1;
        total = capped(total + n);
    }
    return m_cycle ? -1 : total;
}

qint64 WrittenRecords::capped(qint64 n) const
{
    // With a limit of 100, 60 + 70 becomes 101: still over the limit, and shared records cannot
    // double it any further.
    return std::min(n, m_limit + 1);
}

qint64 WrittenRecords::count(const Record *root)
{
    if (const std::optional<qint64> done = m_counts.find(root))
        return *done == RecordCounts::OPEN ? -1 : *done;
    std::vector<Frame> stack;
    enter(root, stack);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next < top.end) {
            const Record *child = m_children[top.next++];
            bool made = false;
            // An entry still OPEN belongs to a record on the stack, so this child is its own
            // ancestor.
            const qint64 known = m_counts.at(child, &made);
            if (made)
                enter(child, stack); // `top` is not used after this
            else if (known == RecordCounts::OPEN)
                return -1;
            else
                top.sum = capped(top.sum + known);
            continue;
        }
        const Frame finished = top;
        stack.pop_back();
        // The finished record's children are the last stretch; the parent's, below it, stay.
        m_children.resize(finished.begin);
        bool made = false;
        m_counts.at(finished.record, &made) = finished.sum;
        if (!stack.empty())
            stack.back().sum = capped(stack.back().sum + finished.sum);
    }
    return *m_counts.find(root);
}

void WrittenRecords::enter(const Record *r, std::vector<Frame> &stack)
{
    bool made = false;
    m_counts.at(r, &made);
    const size_t begin = m_children.size();
    r->visitFields(*this);
    // The sum starts at 1 for the record itself: with two references to one leaf it ends at 1 + 1
    // + 1 = 3, the second from the table.
    stack.push_back(Frame { r, begin, begin, m_children.size(), 1 });
}

void WrittenRecords::gather(const QVariant &v, int depth)
{
    const RecordValueTypes &i = RecordValueTypes::ids();
    const int type = v.userType();
    if (type == i.record) {
        if (const Record *r = static_cast<const RecordRef *>(v.constData())->data())
            m_children.push_back(r);
    } else if (type == i.list) {
        if (const RecordList *l = static_cast<const QSharedPointer<RecordList> *>(v.constData())->data())
            gather(*l->array(), depth);
    } else if (type == i.array) {
        if (const QVariantList *a = static_cast<const PlainArray *>(v.constData())->data())
            gather(*a, depth);
    } else if (type == QMetaType::QVariantList) {
        gather(*static_cast<const QVariantList *>(v.constData()), depth);
    }
}

void WrittenRecords::gather(const QVariantList &items, int depth)
{
    // Lists inside lists only by a shared array that holds itself come this deep.
    if (depth >= MAX_LIST_NESTING) {
        m_cycle = true;
        return;
    }
    for (const QVariant &item : items)
        gather(item, depth + 1);
}

void WrittenRecords::record(int, const Record *value)
{
    if (value)
        m_children.push_back(value);
}

void WrittenRecords::list(int, const RecordList *value)
{
    if (value)
        gather(*value->array(), 0);
}
