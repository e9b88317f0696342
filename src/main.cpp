#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "core/SingleInstance.h"
#include "preferences/PathElement.h"
#include "preferences/Preferences.h"
#include "services/http/NetworkSettings.h"
#include "ui/AppSetup.h"
#include "ui/GraphicsPreload.h"
#include "ui/LaunchLinks.h"
#include "ui/StartupProbe.h"

Q_IMPORT_QML_PLUGIN(SkarnelPlugin)

int main(int argc, char *argv[])
{
    // The steps of the start, for skarnel.startup at debug level.
    QElapsedTimer sinceMain;
    sinceMain.start();
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Skarnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Skarnel mobile"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Skarnel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Client of a process documentation server"));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("link"), QStringLiteral("launch link (…/flex/Skarnel.php?domain=…&login=…&start=…)"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const QString link = args.isEmpty() ? QString() : args.first();

    // The graphics driver loads on a thread of its own, and the shell's types are read on the
    // engine's loader thread, from the start: meanwhile the event loop asks a running program
    // whether it takes the link. A start that hands its link over drops both unused.
    GraphicsPreload graphics;
    graphics.start();
    AppSetup::prepareApplication();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    AppSetup::prepareEngine(engine.get());
    const QUrl shell(QStringLiteral("qrc:/qt/qml/Skarnel/Skarnel.qml"));
    auto *types = new QQmlComponent(engine.get(), shell, QQmlComponent::Asynchronous, engine.get());
    qCDebug(lcStartup, "%lld ms after main(): the shell's types and the driver are loading", sinceMain.elapsed());

    // A program already running with these settings takes the link, and this start ends; one
    // program runs per profile, however close together two starts come. Asked from the event
    // loop, so that nothing waits for the other program.
    auto *instance = new SingleInstance(LaunchLinks::instanceName(), &app);
    instance->start(link, [&, instance](SingleInstance::Outcome outcome) {
        if (outcome == SingleInstance::Outcome::Forwarded) {
            app.exit(0);
            return;
        }
        if (outcome == SingleInstance::Outcome::Busy) {
            qWarning("Skarnel is starting or running with these settings already, but does not take the link; "
                     "this start ends");
            app.exit(1);
            return;
        }
        if (outcome == SingleInstance::Outcome::First && LaunchLinks::instance()->listenForLaterStarts(instance))
            qCDebug(lcStartup,
                "%lld ms after main(): links from later starts are taken from now on; the shell is not made yet",
                sinceMain.elapsed());
        else
            qWarning("links from later starts will not reach this program");
        // Before the first connection is made: each takes the limits in force when it is made.
        for (const QString &problem : NetworkSettings::apply(*NetworkSettings::open()))
            qWarning("network settings: %s", qUtf8Printable(problem));
        PathElement::registerSerialization();
        // The start link reaches the preferences before the login screen exists, so its first question finds it.
        if (!link.isEmpty())
            Preferences::instance()->loadFromUrl(link);
        // The GUI thread waits for the types from here on: the fonts the login screen needs are
        // opened meanwhile.
        AppSetup::openFonts();
        qCDebug(lcStartup, "%lld ms after main(): fonts open", sinceMain.elapsed());
        // A link forwarded by a later start meanwhile goes where the start link went.
        const auto early
            = QObject::connect(LaunchLinks::instance(), &LaunchLinks::linkArrived, &app, [](const QString &later) {
                  qCDebug(lcStartup, "a later start's link arrived before the shell was made");
                  if (!later.isEmpty())
                      Preferences::instance()->loadFromUrl(later);
              });
        // The shell is made from the types already read, once the driver is loaded too.
        const auto load = [&app, &engine, &graphics, &sinceMain, types, shell, early] {
            QObject::disconnect(early);
            graphics.wait();
            qCDebug(lcStartup, "%lld ms after main(): types read, driver loaded", sinceMain.elapsed());
            types->deleteLater();
            engine->load(shell);
            if (engine->rootObjects().isEmpty()) {
                app.exit(1);
                return;
            }
            qCDebug(lcStartup, "%lld ms after main(): shell made", sinceMain.elapsed());
            StartupProbe::watch(qobject_cast<QQuickWindow *>(engine->rootObjects().first()));
        };
        if (types->isLoading())
            QObject::connect(types, &QQmlComponent::statusChanged, &app, load, Qt::SingleShotConnection);
        else
            load();
    });
    return app.exec();
}
