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

    // While one is open (on this thread), registrations are held back: commit() makes them, in
    // the order they were asked for; without a commit they are dropped. A reply decoder opens
    // one so that a reply that ends in a fault leaves the registry untouched.
    class PendingRegistrations
    {
    public:
        PendingRegistrations();
        ~PendingRegistrations();
        PendingRegistrations(const PendingRegistrations &) = delete;
        PendingRegistrations &operator=(const PendingRegistrations &) = delete;
        void commit();
        void discard() { m_styles.clear(); }

    private:
        friend class Elementstyle;
        PendingRegistrations *m_outer;
        QList<QPair<int, QSharedPointer<Elementstyle>>> m_styles;
    };
};
