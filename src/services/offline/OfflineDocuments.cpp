/*
 * Keeps documents as pairs of a file in the documents folder and a row in the documents table,
 * tied together by the link id. Keeping one drops the earlier pair, moves the new file in and then
 * writes its row; reading goes from the row to the file. Only remove(), and keep() through it,
 * asks the database for readyToWrite(); the other queries use the connection as it stands, so the
 * caller must have opened it. For bulk removal, rows and files go in separate calls, so that files
 * are deleted only once the caller's transaction has committed.
 */
#include "OfflineDocuments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

#include "services/offline/OfflineDatabase.h"

// Only a reference is held, so the database must outlive this object.
OfflineDocuments::OfflineDocuments(OfflineDatabase &db)
    : m_db(db)
{ }

QString OfflineDocuments::fileName(int linkId, const QString &label)
{
    // The id names the file; of the server's label only a plain extension is kept, so that a
    // viewer recognises the kind.
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    // With id 42, "Report.PDF" gives "42.pdf", "a.tar.gz" gives "42.gz", and "notes" gives "42".
    const QRegularExpressionMatch m = extension.match(label);
    // The "m" keeps negative ids apart from positive ones: -5 becomes "m5". Widening to 64 bits
    // first lets the lowest int be negated without overflow.
    const QString base = linkId < 0 ? QStringLiteral("m%1").arg(-qint64(linkId)) : QString::number(linkId);
    return m.hasMatch() ? base + QLatin1Char('.') + m.captured(1).toLower() : base;
}

QString OfflineDocuments::path(const QString &fileName) const
{
    // Rows hold bare file names; the folder is joined on at each use.
    return QDir(m_db.documentsFolder()).filePath(fileName);
}

bool OfflineDocuments::keep(
    int linkId, const QString &label, const QString &downloadedFile, const QDateTime &savedAt, qint64 maxBytes)
{
    const QFileInfo source(downloadedFile);
    if (!source.isFile())
        return m_db.setError(QStringLiteral("no downloaded file to keep"));
    const qint64 bytes = source.size();
    // Both checks come before remove(), so a refused document leaves the copy kept earlier in
    // place.
    if (bytes > maxBytes)
        return m_db.setError(QStringLiteral("the document (%1 bytes) is larger than the offline store").arg(bytes));
    // The new label may bring another extension. Without this, replacing 42.pdf by 42.txt would
    // overwrite the row and leave 42.pdf behind with nothing naming it.
    remove(linkId);

    const QString docs = m_db.documentsFolder();
    if (!QDir().mkpath(docs))
        return m_db.setError(QStringLiteral("cannot make the documents folder"));
    OfflineDatabase::keepPrivate(docs);
    const QString name = fileName(linkId, label);
    const QString target = path(name);
    // Neither rename() nor copy() overwrites, so a leftover file of this name, even one without a
    // row, would block both.
    QFile::remove(target);
    if (!QFile::rename(downloadedFile, target)) {
        // Another file system: copy, then let the download go.
        if (!QFile::copy(downloadedFile, target)) {
            // Part of a copy may be there; the download itself is still in its place.
            QFile::remove(target);
            return m_db.setError(QStringLiteral("cannot move the document into the offline store"));
        }
        QFile::remove(downloadedFile);
    }
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO documents (link_id, label, file, bytes, saved_at, used_seq)"
                             " VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(linkId);
    q.addBindValue(label);
    q.addBindValue(name);
    q.addBindValue(bytes);
    q.addBindValue(OfflineDatabase::toMs(savedAt));
    q.addBindValue(m_db.nextUse());
    if (!m_db.exec(q, "cannot write the offline store")) {
        // Without a row nothing would ever find this file again.
        QFile::remove(target);
        return false;
    }
    return true;
}

QString OfflineDocuments::file(int linkId)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT file FROM documents WHERE link_id = ?"));
    q.addBindValue(linkId);
    if (!m_db.exec(q, "cannot read the offline store") || !q.next())
        return QString();
    const QString kept = path(q.value(0).toString());
    // The name has been copied out by now; the read is ended before the same row is deleted or
    // updated.
    q.finish();
    if (!QFileInfo(kept).isFile()) {
        if (m_db.writable())
            remove(linkId);
        return QString();
    }
    // Read-only, the use is not recorded, so the order of uses stays as it was.
    if (!m_db.writable())
        return kept;
    q.prepare(QStringLiteral("UPDATE documents SET used_seq = ? WHERE link_id = ?"));
    q.addBindValue(m_db.nextUse());
    q.addBindValue(linkId);
    // A failure here costs only the new place in the order of uses; the file is returned all the
    // same.
    m_db.exec(q, "cannot write the offline store");
    return kept;
}

QList<OfflineDocuments::DocumentInfo> OfflineDocuments::list() const
{
    QList<DocumentInfo> list;
    QSqlQuery q(m_db.connection());
    // Last used first. Listing does not count as a use, and a failed query looks like an empty
    // store.
    if (!q.exec(QStringLiteral("SELECT link_id, label, file, bytes, saved_at FROM documents ORDER BY used_seq DESC")))
        return list;
    while (q.next()) {
        list.append({ q.value(0).toInt(), q.value(1).toString(), path(q.value(2).toString()), q.value(3).toLongLong(),
            OfflineDatabase::fromMs(q.value(4)) });
    }
    return list;
}

// False also when there is no such document, which keep() ignores for a first copy.
bool OfflineDocuments::remove(int linkId)
{
    if (!m_db.readyToWrite())
        return false;
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT file FROM documents WHERE link_id = ?"));
    q.addBindValue(linkId);
    if (!m_db.exec(q, "cannot read the offline store") || !q.next())
        return false;
    const QString name = q.value(0).toString();
    q.finish();
    q.prepare(QStringLiteral("DELETE FROM documents WHERE link_id = ?"));
    q.addBindValue(linkId);
    if (!m_db.exec(q, "cannot write the offline store"))
        return false;
    // The file goes after its row: had the delete failed, the row would still name a file that
    // exists.
    QFile::remove(path(name));
    return true;
}

qint64 OfflineDocuments::bytes() const
{
    // Asked each time: another program on the same store may have kept or let go of some.
    QSqlQuery q(m_db.connection());
    // SUM over no rows is NULL, which COALESCE turns into 0; a failed query gives 0 too.
    return q.exec(QStringLiteral("SELECT COALESCE(SUM(bytes), 0) FROM documents")) && q.next() ? q.value(0).toLongLong()
                                                                                               : 0;
}

bool OfflineDocuments::removeRows(const QList<Row> &rows)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("DELETE FROM documents WHERE link_id = ?"));
    // One prepared statement is bound anew for each row. The first failure stops the loop with
    // earlier rows already deleted, which the caller's rollback must undo.
    for (const Row &row : rows) {
        q.addBindValue(row.linkId);
        if (!m_db.exec(q, "cannot write the offline store"))
            return false;
    }
    return true;
}

void OfflineDocuments::removeFiles(const QList<Row> &rows)
{
    for (const Row &row : rows)
        QFile::remove(path(row.file));
}

bool OfflineDocuments::removeAllRows(const char *what)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("DELETE FROM documents"));
    return m_db.exec(q, what);
}

void OfflineDocuments::removeAllFiles()
{
    // The folder itself goes as well; keep() makes it again when needed.
    QDir(m_db.documentsFolder()).removeRecursively();
}
