#pragma once

#include <QtGlobal>

// The tables of the offline search index: search_pages (a page's place, date, order of indexing,
// path and entries, and whether it was removed), search_texts (a page's labels under id 2 x node
// id, its info texts under the next) and the contentless FTS5 index search_index, whose rows are
// the pages' node ids. Written by OfflineSearchIndex, read by it and by OfflineSearchQuery.
class OfflineSearchSchema
{
public:
    // What makes the tables, in order. The texts go in a table of their own: rows of a few
    // hundred bytes to a kilobyte or two fill the database's pages better than rows of all of a
    // page's texts.
    static constexpr const char *STATEMENTS[] = {
        "CREATE TABLE search_pages (node_id INTEGER PRIMARY KEY, seq INTEGER NOT NULL, saved_at INTEGER NOT NULL,"
        " path TEXT NOT NULL, lines INTEGER NOT NULL, entries BLOB NOT NULL, removed INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE search_texts (id INTEGER PRIMARY KEY, texts BLOB NOT NULL)",
        // Without positions the index keeps no columns either: a trigram of both texts of a page is
        // kept once.
        "CREATE VIRTUAL TABLE search_index USING fts5(labels, infos, content='', tokenize='trigram', detail=none,"
        " columnsize=0)",
        // A page that goes leaves markers for all its trigrams until segments are merged: merging
        // two at a time (mergeStep(), between events) gives their room back sooner.
        "INSERT INTO search_index (search_index, rank) VALUES ('usermerge', 2)",
    };
    static constexpr const char *TABLES[] = { "search_index", "search_texts", "search_pages" };

    // The ids of a page's rows in search_texts.
    static qint64 labelsId(qint64 nodeId) { return nodeId * 2; }
    static qint64 infosId(qint64 nodeId) { return nodeId * 2 + 1; }
};
