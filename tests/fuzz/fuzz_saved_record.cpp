// Arbitrary bytes as the settings file the app restores its saved record from at start (server,
// user, domain, position, an older save's plain password), read as the app reads it.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "core/MemorySecretStore.h"
#include "preferences/PathElement.h"
#include "preferences/Preferences.h"

namespace {
QTemporaryDir *folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    PathElement::registerSerialization();
    // A missing provisioning file is logged at every input; warnings stay on.
    QLoggingCategory::setFilterRules(QStringLiteral("skarnel.prefs.info=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = [] {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder->path());
        const QString name = Preferences::openStore()->fileName();
        QDir().mkpath(QFileInfo(name).path());
        return name;
    }();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
        file.flush();
        // QSettings keeps the files it has read and reads one again when its size or time
        // changed: a time of its own for every input.
        static qint64 run = 1000000000;
        file.setFileTime(QDateTime::fromSecsSinceEpoch(++run), QFileDevice::FileModificationTime);
    }

    Preferences *p = Preferences::createInstance(
        std::make_unique<MemorySecretStore>(), folder->filePath(QStringLiteral("no-login.xml")));
    volatile quint64 sink = quint64(p->loadAndCheckPreferences());
    QCoreApplication::processEvents(); // the protected storage answers from the event loop
    sink += quint64(p->url().size() + p->username().size() + p->domain().size() + p->password().size());
    sink += quint64(p->activeElement()) + quint64(p->currentPage()) + quint64(p->path().size());
    Preferences::destroyInstanceForTests();
    (void)sink;
    return 0;
}
