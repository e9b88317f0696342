/*
 * Runs the Quick Tests after the program's own setup, which prepares first the application, then
 * the QML engine.
 */
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "ui/AppSetup.h"

Q_IMPORT_QML_PLUGIN(SkarnelPlugin)

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { AppSetup::prepareApplication(); }
    void qmlEngineAvailable(QQmlEngine *engine) { AppSetup::prepareEngine(engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(skarnel, Setup)

#include "main.moc"
