#include "DocumentDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "services/http/DocumentLimits.h"
#include "services/http/TransferGuard.h"

DocumentDownload::DocumentDownload(
    QNetworkAccessManager *nam, const QUrl &url, const QString &targetFile, qint64 roomBytes, QObject *parent)
    : QObject(parent)
    , m_nam(nam)
    , m_url(url)
    , m_roomBytes(roomBytes)
    , m_file(targetFile)
{ }

DocumentDownload::~DocumentDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (!m_done) {
        m_file.close();
        m_file.remove();
    }
}

void DocumentDownload::start()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        //% "The document could not be written to the device."
        fail(qtTrId("DOC_WRITE_FAILED"));
        return;
    }
    QNetworkRequest request(m_url);
    TransferGuard::prepare(request, TransferGuard::Redirects::SameOrigin);
    m_reply = m_nam->get(request);
    TransferGuard::Limits limits = DocumentLimits::defaults().transfer();
    if (m_roomBytes >= 0 && (limits.maxBytes < 0 || m_roomBytes < limits.maxBytes))
        limits.maxBytes = m_roomBytes;
    m_guard = new TransferGuard(
        m_reply, limits, [this](const QByteArray &piece) { return m_file.write(piece) == piece.size(); });
    connect(m_guard, &TransferGuard::finished, this, &DocumentDownload::onFinished);
}

void DocumentDownload::onFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const TransferGuard::Limits &limits = m_guard->limits();
    switch (m_guard->stop()) {
    case TransferGuard::Stop::TooLarge:
        if (limits.maxBytes == m_roomBytes) {
            //% "The document is larger than the room for documents kept offline."
            fail(qtTrId("DOC_TOO_LARGE"));
        } else {
            //% "The document is larger than %1; it was not kept."
            fail(qtTrId("DOC_OVER_CAP").arg(TransferGuard::size(limits.maxBytes)));
        }
        return;
    case TransferGuard::Stop::Inactive:
        //% "Nothing of the document came for %1; it was not kept."
        fail(qtTrId("DOC_SILENT").arg(TransferGuard::seconds(limits.inactivityMs)));
        return;
    case TransferGuard::Stop::Deadline:
        //% "The document did not arrive within %1; it was not kept."
        fail(qtTrId("DOC_DEADLINE").arg(TransferGuard::seconds(limits.deadlineMs)));
        return;
    case TransferGuard::Stop::Redirect:
        //% "The server sent the document from elsewhere; it was not fetched."
        fail(qtTrId("DOC_REDIRECTED"));
        return;
    case TransferGuard::Stop::Sink:
        fail(qtTrId("DOC_WRITE_FAILED"));
        return;
    case TransferGuard::Stop::None:
        break;
    }
    if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
        //% "The document could not be fetched (%1)."
        fail(qtTrId("DOC_FETCH_FAILED").arg(status ? QString::number(status) : TransferGuard::hostOf(m_url)));
        return;
    }
    m_file.close();
    m_done = true;
    emit finished(true, QString());
}

void DocumentDownload::fail(const QString &message)
{
    m_file.close();
    m_file.remove();
    m_done = true;
    emit finished(false, message);
}
