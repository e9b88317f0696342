#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class OfflineDatabase;

// The documents the user chose to keep offline: each file in the store's documents folder under
// its link id (with the plain extension of the server's label, so that a viewer knows the kind,
// never under the URL it came from), and a row with its label, size and last use.
class OfflineDocuments
{
public:
    struct DocumentInfo
    {
        int linkId = 0;
        QString label;
        QString filePath;
        qint64 bytes = 0;
        QDateTime savedAt;
    };
    // A row that is to go, with what its file takes.
    struct Row
    {
        int linkId = 0;
        QString file;
        qint64 bytes = 0;
    };

    explicit OfflineDocuments(OfflineDatabase &db);

    // Moves the downloaded file into the store as the document linkId. False (and the store's
    // last error) when it passes maxBytes or cannot be moved; the file then stays.
    bool keep(
        int linkId, const QString &label, const QString &downloadedFile, const QDateTime &savedAt, qint64 maxBytes);
    // The kept file, or "" (counts as a use; a row whose file is gone goes too).
    QString file(int linkId);
    QList<DocumentInfo> list() const;
    bool remove(int linkId);
    // What the kept documents take, as their rows say.
    qint64 bytes() const;

    // The rows in the caller's transaction; their files after it commits.
    bool removeRows(const QList<Row> &rows);
    void removeFiles(const QList<Row> &rows);
    // Every row; every file.
    bool removeAllRows(const char *what);
    void removeAllFiles();

private:
    QString path(const QString &fileName) const;
    static QString fileName(int linkId, const QString &label);

    OfflineDatabase &m_db;
};
