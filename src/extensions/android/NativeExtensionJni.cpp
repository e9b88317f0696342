// The Android halves of "dk.skarnel.fileloader" and "dk.skarnel.share": call the Java classes
// dk.skarnel.fileloader.FileLoader and dk.skarnel.share.Share (android/src). Only an Android build
// compiles this file.
#include <QtGlobal>

#ifdef Q_OS_ANDROID

#include "extensions/NativeExtensionContext.h"

#include <QCoreApplication>
#include <QJniEnvironment>
#include <QJniObject>

#include <memory>

namespace {
constexpr const char *FILE_LOADER_CLASS = "dk/skarnel/fileloader/FileLoader";
constexpr const char *SHARE_CLASS = "dk/skarnel/share/Share";

// One extension function that is a static Java method (Context, String, String) -> String: the
// Java side returns null once it has done what was asked, else why it could not.
class AndroidStaticCallContext : public NativeExtensionContext
{
public:
    AndroidStaticCallContext(const char *javaClass, const char *function, const char *usage, const char *failure)
        : m_class(javaClass)
        , m_function(function)
        , m_usage(usage)
        , m_failure(failure)
    { }

    QVariant call(const QString &function, const QStringList &args) override
    {
        if (function != QLatin1String(m_function))
            throw NativeExtensionError("Unknown extension function: " + function.toStdString());
        if (args.size() != 2)
            throw NativeExtensionError(m_usage);
        const QJniObject context(QNativeInterface::QAndroidApplication::context());
        const QJniObject first = QJniObject::fromString(args.at(0));
        const QJniObject second = QJniObject::fromString(args.at(1));
        const QJniObject failure = QJniObject::callStaticObjectMethod(m_class, m_function,
            "(Landroid/content/Context;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", context.object(),
            first.object<jstring>(), second.object<jstring>());
        QJniEnvironment env;
        if (env.checkAndClearExceptions())
            throw NativeExtensionError(m_failure);
        if (failure.isValid())
            throw NativeExtensionError(failure.toString().toStdString());
        return {};
    }

private:
    const char *m_class;
    const char *m_function;
    const char *m_usage;
    const char *m_failure;
};
} // namespace

// Without the Java class in the package the extension is missing.

std::unique_ptr<NativeExtensionContext> createAndroidFileLoaderContext()
{
    // "openActivity"(file URL, type without the leading dot) starts a viewer.
    if (!QJniObject::isClassAvailable(FILE_LOADER_CLASS))
        return nullptr;
    return std::make_unique<AndroidStaticCallContext>(FILE_LOADER_CLASS, "openActivity",
        "openActivity expects a file URL and a type", "The viewer could not be started");
}

std::unique_ptr<NativeExtensionContext> createAndroidShareContext()
{
    // "share"(text, subject) opens the share sheet for the text.
    if (!QJniObject::isClassAvailable(SHARE_CLASS))
        return nullptr;
    return std::make_unique<AndroidStaticCallContext>(
        SHARE_CLASS, "share", "share expects a text and a subject", "The share sheet could not be opened");
}

#endif
