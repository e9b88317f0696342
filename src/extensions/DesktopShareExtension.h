#pragma once

#include "NativeExtensionContext.h"

// "dk.skarnel.share" on a desktop, which has no share sheet: a new e-mail in the desktop's mail
// program, with the subject and the link as its text.
class DesktopShareExtension : public NativeExtensionContext
{
public:
    // "share"(text, subject).
    QVariant call(const QString &function, const QStringList &args) override;
    // The mailto: URL the call opens.
    static QUrl mailUrl(const QString &text, const QString &subject);
};
