#pragma once

#include "NativeExtensionContext.h"

#include <functional>
#include <memory>

// Entry point to the platform extensions. The factory is replaceable so that tests (and a
// desktop build) can stand in for the platform.
class NativeExtension
{
public:
    // The extension that opens a stored document in a viewer app.
    static constexpr const char *FILE_LOADER_ID = "dk.skarnel.fileloader";

    using Factory
        = std::function<std::unique_ptr<NativeExtensionContext>(const QString &id, const QString &contextType)>;

    // The context for the extension id, or null when the platform has no such extension.
    static std::unique_ptr<NativeExtensionContext> createExtensionContext(
        const QString &id, const QString &contextType);
    // An empty factory puts the platform's own back.
    static void setFactory(Factory factory);
};
