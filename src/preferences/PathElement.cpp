#include "PathElement.h"

#include <QDataStream>

QDataStream &operator<<(QDataStream &out, const PathElement &e)
{
    return out << e.id << e.label;
}

QDataStream &operator>>(QDataStream &in, PathElement &e)
{
    return in >> e.id >> e.label;
}

void PathElement::registerSerialization()
{
    // Serialised entries carry the alias as their type name; both names resolve to this type.
    const QMetaType type = QMetaType::fromType<PathElement>();
    QMetaType::registerNormalizedTypedef(SERIALIZATION_ALIAS, type);
}
