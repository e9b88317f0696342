#include "services/valueObjects/Elementstyle.h"

#include <QHash>

using Registry = QHash<int, QSharedPointer<Elementstyle>>;
Q_GLOBAL_STATIC(Registry, s_registry)

void Elementstyle::setId(int id)
{
    _Super_Elementstyle::setId(id);
    if (QSharedPointer<Elementstyle> self = qSharedPointerCast<Elementstyle>(sharedFromThis()))
        s_registry->insert(id, self);
    else
        warnUnshared();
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
