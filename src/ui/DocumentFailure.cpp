/*
 * Remembers the last document that failed to open and can try it again. report() fills the state
 * and dismiss() empties it, each emitting changed() for all properties at once. A non-empty url
 * marks a failure as active, and both succeeded() and retry() end it through dismiss().
 */
#include "DocumentFailure.h"

#include "DocumentOpener.h"
#include "FaultText.h"

#include <QQmlEngine>

DocumentFailure::DocumentFailure(QObject *parent)
    : QObject(parent)
{ }

DocumentFailure *DocumentFailure::instance()
{
    // Made on first use and without a parent; it is never deleted here.
    static DocumentFailure *one = new DocumentFailure;
    return one;
}

DocumentFailure *DocumentFailure::create(QQmlEngine *, QJSEngine *)
{
    DocumentFailure *one = instance();
    QQmlEngine::setObjectOwnership(one, QQmlEngine::CppOwnership);
    return one;
}

QString DocumentFailure::message() const
{
    if (!active())
        return {};
    if (m_noOpener)
        //% "This device has no app that can open the document."
        return qtTrId("DOCUMENT_NO_VIEWER");
    //% "The document could not be opened."
    return qtTrId("DOCUMENT_FAILED");
}

void DocumentFailure::report(const QString &url, const QString &fileName, const QString &detail, bool noOpener)
{
    m_url = url;
    m_fileName = fileName;
    m_detail = FaultText::shortened(detail);
    m_noOpener = noOpener;
    emit changed();
}

void DocumentFailure::succeeded(const QString &url)
{
    // Success with another document leaves the reported failure standing.
    if (url == m_url)
        dismiss();
}

void DocumentFailure::retry()
{
    if (!active())
        return;
    // Copied first, because dismiss() clears both members before the opener needs them.
    const QString url = m_url;
    const QString fileName = m_fileName;
    dismiss();
    // Owned by this object until its opening has ended.
    auto *opener = new DocumentOpener(this);
    connect(opener, &DocumentOpener::finished, opener, &QObject::deleteLater);
    opener->open(url, fileName);
}

void DocumentFailure::dismiss()
{
    // Nothing is reported, so no signal is sent.
    if (m_url.isEmpty() && m_detail.isEmpty())
        return;
    m_url.clear();
    m_fileName.clear();
    m_detail.clear();
    m_noOpener = false;
    emit changed();
}
