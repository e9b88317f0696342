/*
 * Lets a QML test read what FakeNativeExtension recorded in its static state, and the clipboard's
 * text. install() comes first: until then the platform's own factory is in place.
 */
#include "TestShare.h"

#include <QClipboard>
#include <QGuiApplication>

#include "../../unit/support/FakeNativeExtension.h"

void TestShare::install()
{
    FakeNativeExtension::install();
    // Recorded calls outlive a test, so they are dropped here.
    FakeNativeExtension::clearCalls();
}

QStringList TestShare::calls() const
{
    QStringList names;
    for (const auto &call : FakeNativeExtension::calls())
        names.append(call.function);
    return names;
}

QStringList TestShare::lastArguments() const
{
    const auto calls = FakeNativeExtension::calls();
    return calls.isEmpty() ? QStringList() : calls.last().args;
}

QString TestShare::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}
