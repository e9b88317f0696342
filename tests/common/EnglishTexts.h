#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTranslator>

// The app's texts in English, as the user reads them, so that tests can compare messages whole.
// The translator lives as long as `owner`. False when the compiled texts are missing.
inline bool installEnglishTexts(QObject *owner)
{
    auto *english = new QTranslator(owner);
    if (!english->load(QStringLiteral(":/i18n/skarnel_en.qm")))
        return false;
    QCoreApplication::installTranslator(english);
    return true;
}
