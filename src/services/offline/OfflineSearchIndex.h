#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlError>
#include <QString>

#include <optional>

class QSqlDatabase;
class Tree;

// The full-text index of the stored pages, for searching them without the server: SQLite's FTS5
// with its trigram tokenizer, in the offline store's own database (so it belongs to the store's
// account, and counts against its cap).
//
// What it finds is what the server's search finds on the same pages: the text as a whole, letter
// case ignored, anywhere in the plain label ("text"), the plain info text ("info"), or either
// ("both") of the page's own node, of its tiles or columns, and of its columns' bullet lines. Each
// hit names the stored page that shows it and the column it is in, so that the page can open
// there. Hits come most recently saved page first, a node that two stored pages show once (as a
// column of its parent page, where it is one).
//
// The index keeps the plain texts once, and trigrams without their positions (detail=none), which
// is a fraction of what positions would take: trigrams find the candidates, the texts decide.
// Texts of fewer than three characters have no trigram and are looked for in the texts directly.
//
// Tables: search_pages (one row a page), search_text (one row a node or bullet line), and the
// index search_index over search_text; triggers keep them together, so that removing a page's
// row from search_pages (or from the table given to followTable()) removes all of it.
//
// Works on an open connection of the caller's; never throws; used on the UI thread only.
class OfflineSearchIndex
{
public:
    enum class Type { Text, Info, Both };
    enum class Kind { Page = 0, Child = 1, Bullet = 2 };

    static constexpr int MAX_HITS = 200;

    struct Hit
    {
        int pageId = 0; // the stored page that shows it
        int element = 0; // its column (tile) on that page; 0 for the page's own node
        Kind kind = Kind::Child;
        int itemId = 0; // the node's or bullet's id
        QString label; // plain, on one line
        QString info; // plain, on one line
        QString path; // the labels above it as the server sends them, joined by "|"
        QDateTime savedAt; // when the page was saved
        bool inLabel = false;
        bool inInfo = false;
    };

    // "text", "info" or "both"; anything else is no type.
    static std::optional<Type> typeOf(const QString &name);
    static QString nameOf(Type type);

    // Whether SQLite has FTS5 with the trigram tokenizer on this connection (it is the system's
    // SQLite under Qt's driver on Debian); why not, if not.
    static bool supported(QSqlDatabase &db, QString *why = nullptr);

    explicit OfflineSearchIndex(const QString &connectionName);

    // The tables are there.
    bool exists() const;
    // Makes the tables (none may be there yet); in the caller's transaction if one is open.
    bool create();
    // Removing a row of table removes the page keyed by its column key from the index.
    bool followTable(const QString &table, const QString &keyColumn);

    // Indexes the page under its node's id, replacing what was indexed for it before.
    bool indexPage(const Tree &tree, const QDateTime &savedAt);
    bool removePage(int nodeId);
    bool hasPage(int nodeId) const;
    int pageCount() const;
    // Everything goes, at once (no row by row deletion).
    bool clear();

    // At most limit hits for text (its blanks around it ignored), most recently saved first; no
    // hits for a text of blanks.
    QList<Hit> search(const QString &text, Type type, int limit = MAX_HITS) const;

    // The failure of the last call that failed.
    QSqlError lastError() const { return m_error; }

private:
    bool exec(const QString &sql) const;
    bool fail(const QSqlError &error) const;
    QSqlDatabase database() const;

    QString m_connection;
    mutable QSqlError m_error;
};
