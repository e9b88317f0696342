#pragma once

class QQmlEngine;

// What the app and the Qt Quick Tests do alike before QML loads: style, translations, import path.
namespace AppSetup {
void prepareApplication();
void prepareEngine(QQmlEngine *engine);
}
