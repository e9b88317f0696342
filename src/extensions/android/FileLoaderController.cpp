// Android variant: downloads the document, stores it in ~/dk.skarnel.temp and lets the native
// extension "dk.skarnel.fileloader" open the stored file in a viewer app.
#include "extensions/FileLoaderController.h"

#include "extensions/NativeExtension.h"
#include "services/http/TransferGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcFileLoader, "skarnel.fileloader", QtDebugMsg)

namespace {
constexpr int MAX_RETRIES = 3;
constexpr const char *TEMP_FOLDER = "dk.skarnel.temp";
constexpr qint64 COPY_BLOCK_BYTES = 1024 * 1024;

FileLoaderController *instance = nullptr;

// A step of storing or opening the document failed; the message is what callers are told.
struct StoreFailure
{
    QString message;
};

void logLine(const QString &line)
{
    qCDebug(lcFileLoader, "%s", qUtf8Printable(line));
}

// The document URL carries the session identifier in its query; failure texts name the URL.
QString withoutQueries(QString text, const QUrl &url)
{
    const QString safe = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    for (const QString &form : { url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString() }) {
        if (!form.isEmpty())
            text.replace(form, safe);
    }
    static const QRegularExpression query(QStringLiteral("(\\b[a-zA-Z][a-zA-Z0-9+.-]*:[^\\s?#]*)[?#]\\S*"));
    text.replace(query, QStringLiteral("\\1"));
    return text;
}

// Removes the folder and what it holds; a symbolic link, inside or the folder itself, goes as a
// link, so nothing outside the folder is touched.
void removeTree(const QString &path)
{
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
    if (ec)
        throw StoreFailure { QStringLiteral("Cannot delete %1: %2").arg(path, QString::fromStdString(ec.message())) };
}

// The stored file's name: the last path component of the caller's name, which must neither leave
// the folder nor name the folder or its parent.
QString storedName(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        throw StoreFailure { QStringLiteral("The file name is empty") };
    // The file system would cut the name at the NUL and store it under another name.
    if (name.contains(QChar(0)))
        throw StoreFailure { QStringLiteral("The file name holds a NUL character") };
    if (name.startsWith(QLatin1Char('/')))
        throw StoreFailure { QStringLiteral("The file name \"%1\" is an absolute path").arg(name) };
    const QString resolved = QDir::cleanPath(folder + QLatin1Char('/') + name);
    if (resolved == folder || resolved == QFileInfo(folder).path())
        throw StoreFailure { QStringLiteral("The file name \"%1\" names the folder or its parent").arg(name) };
    if (!resolved.startsWith(folder + QLatin1Char('/')))
        throw StoreFailure { QStringLiteral("The file name \"%1\" leads out of the folder").arg(name) };
    const QString last = name.section(QLatin1Char('/'), -1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        throw StoreFailure { QStringLiteral("The file name \"%1\" names no file").arg(name) };
    return last;
}

// The extension of the name without its dot; empty when there is none.
QString typeOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}
} // namespace

struct FileLoaderController::SingletonEnforcer
{
};

class FileLoaderController::Private
{
public:
    explicit Private(FileLoaderController *q)
        : q(q)
    { }

    void finished(QNetworkReply *reply, const TransferGuard &guard);
    void urlLoaderCompleteHandler();
    void urlLoaderErrorHandler(const QString &text);
    void giveUp(const QString &text);
    void failed(const QString &message);
    void store(QFile &source);
    void cancelRunning();
    bool writePiece(const QByteArray &piece);

    FileLoaderController *const q;
    int errorCount = 0;
    QString lastName;
    QNetworkRequest lastUrl;
    std::unique_ptr<NativeExtensionContext> extContext;
    QNetworkAccessManager urlLoader;
    QPointer<QNetworkReply> running;
    // The download as it arrives, outside the folder, which keeps the last document until this
    // one is complete; removed with the object when the download fails.
    std::unique_ptr<QTemporaryFile> partial;
    QString partialError;
};

FileLoaderController::FileLoaderController(const SingletonEnforcer &)
    : d(std::make_unique<Private>(this))
{
    d->extContext = NativeExtension::createExtensionContext(QLatin1String(NativeExtension::FILE_LOADER_ID), QString());
    logLine(QStringLiteral("Loading Android extension"));
    if (!d->extContext)
        throw FileLoaderUnsupported("File loader not supported on this platform");
}

FileLoaderController::~FileLoaderController() = default;

FileLoaderController *FileLoaderController::getInstance()
{
    // Lives to the end of the process; a failed construction leaves none, so the next call retries.
    if (!instance)
        instance = new FileLoaderController(SingletonEnforcer {});
    return instance;
}

void FileLoaderController::openActivity(const QNetworkRequest &url, const QString &fileName)
{
    logLine(QStringLiteral("Loading data"));
    // One request at a time: a newer call replaces a download that is still running.
    d->cancelRunning();
    QNetworkRequest request(url);
    TransferGuard::prepare(request, TransferGuard::Redirects::SameOrigin);
    QNetworkReply *reply = d->urlLoader.get(request);
    d->running = reply;
    d->lastName = fileName;
    d->lastUrl = url;

    const QString folder = partialFolder();
    d->partial = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/download-XXXXXX.part"));
    d->partialError.clear();
    if (!QDir().mkpath(folder) || !d->partial->open())
        d->partialError = QStringLiteral("Cannot create a file in %1: %2").arg(folder, d->partial->errorString());

    auto *guard = new TransferGuard(
        reply, m_limits.transfer(), [this](const QByteArray &piece) { return d->writePiece(piece); });
    connect(guard, &TransferGuard::finished, this, [this, reply, guard] { d->finished(reply, *guard); });
}

void FileLoaderController::Private::cancelRunning()
{
    if (running) {
        const QList<TransferGuard *> guards = running->findChildren<TransferGuard *>();
        for (TransferGuard *guard : guards)
            guard->disconnect(q);
        running->abort();
        running->deleteLater();
    }
    running = nullptr;
    partial.reset();
}

bool FileLoaderController::Private::writePiece(const QByteArray &piece)
{
    if (!partial || !partial->isOpen())
        return false;
    if (partial->write(piece) == piece.size())
        return true;
    partialError = partial->errorString();
    return false;
}

void FileLoaderController::Private::finished(QNetworkReply *reply, const TransferGuard &guard)
{
    reply->deleteLater();
    running = nullptr;
    const QString host = TransferGuard::hostOf(reply->request().url());
    const TransferGuard::Limits &limits = guard.limits();
    // A limit that was hit would only be hit again: no retries, the user is waiting.
    switch (guard.stop()) {
    case TransferGuard::Stop::Inactive:
        partial.reset();
        giveUp(QStringLiteral("The download timed out after %1: nothing came from %2")
                   .arg(TransferGuard::seconds(limits.inactivityMs), host));
        return;
    case TransferGuard::Stop::Deadline:
        partial.reset();
        giveUp(QStringLiteral("The download timed out after %1: %2 did not finish sending the document")
                   .arg(TransferGuard::seconds(limits.deadlineMs), host));
        return;
    case TransferGuard::Stop::TooLarge:
        partial.reset();
        giveUp(QStringLiteral("The document from %1 is larger than %2; the download was stopped")
                   .arg(host, TransferGuard::size(limits.maxBytes)));
        return;
    case TransferGuard::Stop::Redirect:
        partial.reset();
        giveUp(QStringLiteral("%1 redirected the download to %2; not followed")
                   .arg(host, TransferGuard::hostOf(guard.redirectTarget())));
        return;
    case TransferGuard::Stop::Sink:
        errorCount = 0;
        failed(partialError.isEmpty() ? QStringLiteral("Cannot write the download") : partialError);
        return;
    case TransferGuard::Stop::None:
        break;
    }
    if (reply->error() == QNetworkReply::NoError) {
        urlLoaderCompleteHandler();
    } else {
        partial.reset();
        urlLoaderErrorHandler(withoutQueries(reply->errorString(), reply->url()));
    }
}

void FileLoaderController::Private::urlLoaderCompleteHandler()
{
    errorCount = 0;
    try {
        if (!partial || !partial->isOpen())
            throw StoreFailure { partialError };
        store(*partial);
    } catch (const StoreFailure &failure) {
        failed(failure.message);
        return;
    } catch (const std::exception &failure) {
        failed(QString::fromUtf8(failure.what()));
        return;
    }
    partial.reset();
    emit q->complete();
}

// A step of storing or opening failed: the error, then completion; the download goes.
void FileLoaderController::Private::failed(const QString &message)
{
    partial.reset();
    logLine(QStringLiteral("Something went wrong: ") + message);
    emit q->error(message);
    emit q->complete();
}

void FileLoaderController::Private::store(QFile &source)
{
    const QString folder = QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(TEMP_FOLDER));
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() || folderInfo.isSymLink()) {
        logLine(QStringLiteral("Directory already exists. Cleaning"));
        removeTree(folder);
    }
    if (!QDir().mkdir(folder))
        throw StoreFailure { QStringLiteral("Cannot create the folder %1").arg(folder) };

    const QString name = storedName(folder, lastName);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StoreFailure { file.errorString() };
    // Copied in blocks: the document is never held in memory as a whole.
    if (!source.seek(0))
        throw StoreFailure { source.errorString() };
    while (!source.atEnd()) {
        const QByteArray block = source.read(COPY_BLOCK_BYTES);
        if (block.isEmpty())
            throw StoreFailure { source.errorString() };
        if (file.write(block) != block.size())
            throw StoreFailure { file.errorString() };
    }
    if (!file.flush())
        throw StoreFailure { file.errorString() };
    file.close();

    logLine(QStringLiteral("Success. Opening player for file"));
    extContext->call(
        QStringLiteral("openActivity"), { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), typeOf(name) });
}

void FileLoaderController::Private::urlLoaderErrorHandler(const QString &text)
{
    if (errorCount++ < MAX_RETRIES) {
        logLine(QStringLiteral("Error, retrying, count=") + QString::number(errorCount) + QStringLiteral(", error: ")
            + text);
        q->openActivity(lastUrl, lastName);
        return;
    }
    giveUp(text);
}

void FileLoaderController::Private::giveUp(const QString &text)
{
    // Reset before announcing, so a listener that starts the next request starts it from 0.
    errorCount = 0;
    emit q->complete();
    emit q->error(text);
    logLine(QStringLiteral("Unrecoverable error, giving up"));
}

// Keeps this class's meta-object in this variant's object file (see extensions/sources.cmake).
#include "extensions/moc_FileLoaderController.cpp"
