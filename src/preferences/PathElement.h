#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QString>

// One breadcrumb entry: the node a crumb leads to and its plain label.
class PathElement
{
    Q_GADGET
    Q_PROPERTY(int id MEMBER id CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
public:
    PathElement() = default;
    PathElement(int id, const QString &label)
        : id(id)
        , label(label)
    { }

    // The type name serialised breadcrumb entries carry.
    static constexpr const char *SERIALIZATION_ALIAS = "dk.skarnel.PathElement";
    static void registerSerialization();

    bool operator==(const PathElement &o) const { return id == o.id && label == o.label; }
    bool operator!=(const PathElement &o) const { return !(*this == o); }

    int id = 0;
    QString label;
};

QDataStream &operator<<(QDataStream &out, const PathElement &e);
QDataStream &operator>>(QDataStream &in, PathElement &e);

Q_DECLARE_METATYPE(PathElement)
