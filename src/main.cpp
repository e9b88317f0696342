#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "ui/AppSetup.h"

Q_IMPORT_QML_PLUGIN(SkarnelPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Skarnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Skarnel mobile"));
    AppSetup::prepareApplication();

    QQmlApplicationEngine engine;
    AppSetup::prepareEngine(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Skarnel/Skarnel.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
