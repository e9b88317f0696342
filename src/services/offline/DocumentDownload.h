#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class TransferGuard;

// Fetches one attached document into a file, for keeping it offline: written to disk as it
// arrives, stopped when it brings more than the room it has or than DocumentLimits allow, nothing
// for a while, or outlasts its deadline; redirects followed within the document's origin only.
// The URL carries the session id, so it is never logged. finished() comes exactly once; on
// failure the partial file is gone.
class DocumentDownload : public QObject
{
    Q_OBJECT
public:
    // roomBytes: what the store can take; the lower of it and the limits' cap holds.
    DocumentDownload(QNetworkAccessManager *nam, const QUrl &url, const QString &targetFile, qint64 roomBytes,
        QObject *parent = nullptr);
    ~DocumentDownload() override;

    void start();
    QString targetFile() const { return m_file.fileName(); }

signals:
    // ok: the file is complete; else message says why not, in one line for the user.
    void finished(bool ok, const QString &message);

private:
    void onFinished();
    void fail(const QString &message);

    QNetworkAccessManager *m_nam;
    QUrl m_url;
    qint64 m_roomBytes;
    QFile m_file;
    QNetworkReply *m_reply = nullptr;
    TransferGuard *m_guard = nullptr;
    bool m_done = false;
};
