#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QStandardPaths>
#include <QString>

#include <memory>
#include <stdexcept>

#include "services/http/DocumentLimits.h"

class QNetworkRequest;

Q_DECLARE_LOGGING_CATEGORY(lcFileLoader)

// getInstance() could not construct the opener (the platform lacks its native extension).
class FileLoaderUnsupported : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Opens a document that a page links to. A build holds one of two variants behind this interface:
// default/ hands the URL to the system browser, android/ downloads the document into
// ~/dk.skarnel.temp and has the native extension "dk.skarnel.fileloader" open the stored file.
// Every request ends with complete(); a failed one also emits error().
class FileLoaderController : public QObject
{
    Q_OBJECT
    // Defined only in the variant's source, so nothing else can construct the opener.
    struct SingletonEnforcer;

public:
    explicit FileLoaderController(const SingletonEnforcer &);
    ~FileLoaderController() override;

    // Constructs the opener on first use. Throws FileLoaderUnsupported and keeps no instance when
    // construction fails, so a later call tries again.
    static FileLoaderController *getInstance();
    // For callers that cannot take an exception (QML): null and the reason instead.
    static FileLoaderController *tryGetInstance(QString *error = nullptr)
    {
        try {
            return getInstance();
        } catch (const FileLoaderUnsupported &e) {
            if (error)
                *error = QString::fromUtf8(e.what());
            return nullptr;
        }
    }

    // url: the request for the document; fileName: the name to store it under (android variant).
    void openActivity(const QNetworkRequest &url, const QString &fileName);

    // Android variant: a download that goes over its cap, brings nothing for the inactivity time
    // or outlasts its deadline ends with an error naming the limit, without retries (the same
    // server would only do it again); the download so far is deleted. Redirects are followed
    // within the document's origin only. The default variant hands the URL on and ignores these.
    // DocumentLimits::defaults() at construction.
    void setLimits(const DocumentLimits &limits) { m_limits = limits; }
    const DocumentLimits &limits() const { return m_limits; }
    // Where the Android variant keeps a download until it is complete.
    static QString partialFolder() { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }

signals:
    void complete();
    void error(const QString &message);

private:
    class Private;
    std::unique_ptr<Private> d;
    DocumentLimits m_limits = DocumentLimits::defaults();
};
