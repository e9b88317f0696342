#pragma once

class QQmlEngine;

// What the app and the Qt Quick Tests do alike before QML loads: style, translations, import path.
namespace AppSetup {
void prepareApplication();
void prepareEngine(QQmlEngine *engine);
// Opens the platform's font database and the application font, which the first screen's texts
// and Units need; at start-up, while the GUI thread would otherwise wait for the shell's types.
void openFonts();
} // namespace AppSetup
