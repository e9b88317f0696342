#pragma once

#include <QString>

class OfflineAccount;
class QSqlDatabase;

// The tables of an offline store, the version its header carries, and what an older store of
// this version gains when it is opened for writing: every change of the tables is made here.
//
// A table or column that older programs can live with (a column with a default, a new table
// they never read) is an addition: upgrade() adds it to a store that lacks it, and the version
// stays. Any other change raises VERSION: a store of another version is moved aside and made anew
// (its pages are only a cache), so that no program reads tables it does not know.
//
// Rows of pages go from several places (eviction, a page that no longer decodes, clear(), pages
// written under another contract): whatever is kept beside a page follows it best by a trigger.
class OfflineSchema
{
public:
    // "SkOf" in the database header: a store of this program, not just any SQLite file.
    static constexpr int APPLICATION_ID = 0x536b4f66;
    static constexpr int VERSION = 1;

    // Makes the tables in an empty database and notes the account and the page codec in meta;
    // all or nothing. False with *error.
    static bool create(QSqlDatabase &db, const OfflineAccount &account, QString *error);

    // The additions a store of this version may lack.
    struct Additions
    {
        bool recentElement = true; // recent.element: the column in view (read as 0 without it)
        // The full-text index of the pages (OfflineSearchIndex), kept beside them by a trigger on
        // pages; a store from before it gets it empty, and its pages are indexed in steps.
        bool searchIndex = true;
    };
    // Which additions the store has; open for writing, it first gains those it lacks (a failure
    // is logged: the store works without them).
    static Additions upgrade(QSqlDatabase &db, bool writable);
};
