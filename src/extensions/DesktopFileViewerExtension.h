#pragma once

#include "NativeExtensionContext.h"

// "dk.skarnel.fileloader" on a desktop: hands the stored file to the desktop's viewer for its type.
class DesktopFileViewerExtension : public NativeExtensionContext
{
public:
    // "openActivity"(file URL, type without the leading dot); the type is left to the desktop,
    // which decides the viewer from the file itself.
    QVariant call(const QString &function, const QStringList &args) override;
};
