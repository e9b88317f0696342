#pragma once

#include "services/valueObjects/_Super_Bullet.h"

// A bullet line of a node.
class Bullet : public _Super_Bullet
{
    Q_OBJECT
    Q_PROPERTY(QString rawLabel READ rawLabel NOTIFY labelChanged)

public:
    static QSharedPointer<Bullet> create() { return QSharedPointer<Bullet>::create(); }

    // The bullet sign U+25E6, a blank and the label as plain text; rawLabel() is the text as the
    // server sent it.
    QString label() const override;
    QString rawLabel() const { return _Super_Bullet::label(); }
};
