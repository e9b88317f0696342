#include "AppSetup.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTranslator>

#include "QmlNetworkPolicy.h"

namespace AppSetup {

void prepareApplication()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // English always loads first so that no raw text id ever shows; the locale's texts go on top.
    auto *english = new QTranslator(qApp);
    if (english->load(QStringLiteral(":/i18n/skarnel_en.qm")))
        QCoreApplication::installTranslator(english);
    auto *local = new QTranslator(qApp);
    if (local->load(QLocale(), QStringLiteral("skarnel"), QStringLiteral("_"), QStringLiteral(":/i18n"))
        && local->language() != QLatin1String("en"))
        QCoreApplication::installTranslator(local);
    else
        delete local;
}

void prepareEngine(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QmlNetworkPolicy::install(engine);
}

void openFonts()
{
    QFontInfo(QGuiApplication::font()).pixelSize();
}

} // namespace AppSetup
