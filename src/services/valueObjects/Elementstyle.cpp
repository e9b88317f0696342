/*
 * Makes styles findable by id. setId() stores the id, then puts the record's shared pointer into
 * the registry or, if this thread has a batch open, into the innermost one. A nested batch commits
 * into the one around it, so entries reach the registry only when the outermost batch commits.
 */
#include "services/valueObjects/Elementstyle.h"

#include <QHash>

using Registry = QHash<int, QSharedPointer<Elementstyle>>;
Q_GLOBAL_STATIC(Registry, s_registry)

namespace {
thread_local Elementstyle::PendingRegistrations *t_pending = nullptr;
}

void Elementstyle::setId(int id)
{
    _Super_Elementstyle::setId(id);
    // Null for a style that no shared pointer holds: it keeps its id but is not registered.
    QSharedPointer<Elementstyle> self = qSharedPointerCast<Elementstyle>(sharedFromThis());
    if (!self)
        warnUnshared();
    else if (t_pending)
        t_pending->m_styles.append({ id, std::move(self) });
    else
        s_registry->insert(id, self);
}

Elementstyle::PendingRegistrations::PendingRegistrations()
    : m_outer(t_pending)
{
    t_pending = this;
}

Elementstyle::PendingRegistrations::~PendingRegistrations()
{
    t_pending = m_outer;
}

void Elementstyle::PendingRegistrations::commit()
{
    // Emptied before the loop, so a second commit() does not repeat these entries.
    const auto styles = std::exchange(m_styles, {});
    for (const auto &entry : styles) {
        if (m_outer)
            m_outer->m_styles.append(entry);
        else
            s_registry->insert(entry.first, entry.second);
    }
}

QSharedPointer<Elementstyle> Elementstyle::getStyle(int id)
{
    return s_registry->value(id);
}

void Elementstyle::resetCache()
{
    // Swapped out first: a style's destructor must not see a half-cleared registry.
    Registry old;
    old.swap(*s_registry);
}
