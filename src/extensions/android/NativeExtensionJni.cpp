// The Android half of "dk.skarnel.fileloader": calls the Java class dk.skarnel.fileloader.FileLoader
// (android/src). Only an Android build compiles this file.
#include <QtGlobal>

#ifdef Q_OS_ANDROID

#include "extensions/NativeExtensionContext.h"

#include <QCoreApplication>
#include <QJniEnvironment>
#include <QJniObject>

#include <memory>

namespace {
constexpr const char *JAVA_CLASS = "dk/skarnel/fileloader/FileLoader";

class AndroidFileLoaderContext : public NativeExtensionContext
{
public:
    // "openActivity"(file URL, type without the leading dot): the Java side returns null once a
    // viewer has been started, else why it could not start one.
    QVariant call(const QString &function, const QStringList &args) override
    {
        if (function != QLatin1String("openActivity"))
            throw NativeExtensionError("Unknown extension function: " + function.toStdString());
        if (args.size() != 2)
            throw NativeExtensionError("openActivity expects a file URL and a type");
        const QJniObject context(QNativeInterface::QAndroidApplication::context());
        const QJniObject fileUrl = QJniObject::fromString(args.at(0));
        const QJniObject type = QJniObject::fromString(args.at(1));
        const QJniObject failure = QJniObject::callStaticObjectMethod(JAVA_CLASS, "openActivity",
            "(Landroid/content/Context;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", context.object(),
            fileUrl.object<jstring>(), type.object<jstring>());
        QJniEnvironment env;
        if (env.checkAndClearExceptions())
            throw NativeExtensionError("The viewer could not be started");
        if (failure.isValid())
            throw NativeExtensionError(failure.toString().toStdString());
        return {};
    }
};
} // namespace

std::unique_ptr<NativeExtensionContext> createAndroidFileLoaderContext()
{
    // Without the Java class in the package the extension is missing.
    if (!QJniObject::isClassAvailable(JAVA_CLASS))
        return nullptr;
    return std::make_unique<AndroidFileLoaderContext>();
}

#endif
