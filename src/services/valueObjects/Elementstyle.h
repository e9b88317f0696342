#pragma once

#include "services/valueObjects/_Super_Elementstyle.h"

// The visual style of tiles and headlines. Assigning an id registers the record in the
// process-wide registry, which holds it strongly until resetCache().
class Elementstyle : public _Super_Elementstyle
{
    Q_OBJECT

public:
    static QSharedPointer<Elementstyle> create() { return QSharedPointer<Elementstyle>::create(); }

    // Registers this record under `id` whether or not the id changed, replacing any record
    // registered under it; an entry under an id this record held before stays.
    void setId(int id) override;

    // Null when no style is registered under `id`.
    static QSharedPointer<Elementstyle> getStyle(int id);
    static void resetCache();
};
