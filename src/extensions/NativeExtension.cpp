/*
 * Chooses who creates an extension context: a factory installed through setFactory, or else
 * platformContext, which picks the Android or desktop class at compile time. The factory is
 * process-wide state, so a replacement stays in force until setFactory is called again.
 */
#include "NativeExtension.h"

#include "DesktopFileViewerExtension.h"
#include "DesktopShareExtension.h"
#include "PageLinkSharer.h"

#ifdef Q_OS_ANDROID
// Defined in android/NativeExtensionJni.cpp, which only an Android build compiles.
std::unique_ptr<NativeExtensionContext> createAndroidFileLoaderContext();
std::unique_ptr<NativeExtensionContext> createAndroidShareContext();
#endif

namespace {
// A local static is built on first use, so the order of static initialisation across source files
// does not matter.
NativeExtension::Factory &factory()
{
    static NativeExtension::Factory current;
    return current;
}

std::unique_ptr<NativeExtensionContext> platformContext(const QString &id, const QString &contextType)
{
    if (!contextType.isEmpty())
        return nullptr;
    if (id == QLatin1String(PageLinkSharer::SHARE_ID)) {
#ifdef Q_OS_ANDROID
        return createAndroidShareContext();
#else
        return std::make_unique<DesktopShareExtension>();
#endif
    }
    if (id != QLatin1String(NativeExtension::FILE_LOADER_ID))
        return nullptr;
#ifdef Q_OS_ANDROID
    return createAndroidFileLoaderContext();
#else
    return std::make_unique<DesktopFileViewerExtension>();
#endif
}
} // namespace

std::unique_ptr<NativeExtensionContext> NativeExtension::createExtensionContext(
    const QString &id, const QString &contextType)
{
    // An installed factory decides alone: its null is returned as it is, without trying the
    // platform.
    if (factory())
        return factory()(id, contextType);
    return platformContext(id, contextType);
}

void NativeExtension::setFactory(Factory replacement)
{
    factory() = std::move(replacement);
}
