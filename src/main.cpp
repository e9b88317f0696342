#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "PathElement.h"
#include "Preferences.h"
#include "core/SingleInstance.h"
#include "ui/AppSetup.h"
#include "ui/LaunchLinks.h"

Q_IMPORT_QML_PLUGIN(SkarnelPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Skarnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Skarnel mobile"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Skarnel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Client of a process documentation server"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("launch link (…/flex/Skarnel.php?domain=…&login=…&start=…)"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const QString link = args.isEmpty() ? QString() : args.first();

    // One running program per settings folder: two programs that share the saved preferences
    // would overwrite each other's position.
    const QByteArray settingsFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toUtf8();
    SingleInstance single(QStringLiteral("dk.skarnel.mobile-")
                          + QString::fromLatin1(QCryptographicHash::hash(settingsFolder, QCryptographicHash::Sha1).toHex().left(16)));
    if (single.forwardToRunning(link))
        return 0;
    single.listen();
    QObject::connect(&single, &SingleInstance::linkReceived, LaunchLinks::instance(), &LaunchLinks::deliver);

    AppSetup::prepareApplication();
    PathElement::registerSerialization();
    // The start link reaches the preferences before the login screen exists, so its first question finds it.
    if (!link.isEmpty())
        Preferences::instance()->loadFromUrl(link);

    QQmlApplicationEngine engine;
    AppSetup::prepareEngine(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Skarnel/Skarnel.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
