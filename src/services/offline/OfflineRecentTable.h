#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class OfflineDatabase;

// The pages the user opened last, newest first, each with the column last in view: what an
// offline start offers. Only the newest LIMIT are kept.
class OfflineRecentTable
{
public:
    static constexpr int LIMIT = 20;

    struct RecentPage
    {
        int nodeId = 0;
        QString label;
        QString path; // the plain labels above the page, joined by "|"
        QDateTime openedAt;
        int element = 0; // the column in view when the user was last there
    };

    explicit OfflineRecentTable(OfflineDatabase &db);

    // The page goes to the front.
    void add(int nodeId, const QString &label, const QString &path, const QDateTime &openedAt, int element);
    void setElement(int nodeId, int element);
    // Newest first.
    QList<RecentPage> pages() const;
    bool removeAll(const char *what);

private:
    OfflineDatabase &m_db;
};
