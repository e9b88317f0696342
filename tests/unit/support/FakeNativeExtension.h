#pragma once

// Test double of the platform's native extensions: records the contexts asked for and the calls
// made, and fails calls on request. Header-only; include it relatively from a test.

#include "extensions/NativeExtension.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QUrl>

class FakeNativeExtension
{
public:
    struct Call
    {
        QString function;
        QStringList args;
        // What the file named by the first argument held when the call came (empty if none, or
        // if it is larger than MAX_RECORDED_BYTES, so that large documents stay out of memory).
        QByteArray fileContent;
        qint64 fileSize = -1;
    };
    static constexpr qint64 MAX_RECORDED_BYTES = 1024 * 1024;

    // Replaces the platform's factory. available = false: the platform has no such extension.
    static void install(bool available = true)
    {
        state().available = available;
        NativeExtension::setFactory(
            [](const QString &id, const QString &contextType) -> std::unique_ptr<NativeExtensionContext> {
                state().created.append({ id, contextType });
                if (!state().available)
                    return nullptr;
                return std::make_unique<Context>();
            });
    }
    static void setAvailable(bool available) { state().available = available; }
    // Every following call throws NativeExtensionError(message); an empty message lets them succeed.
    static void failCallsWith(const QString &message) { state().failure = message; }
    static void clearCalls() { state().calls.clear(); }
    static QList<Call> calls() { return state().calls; }
    static QList<QPair<QString, QString>> created() { return state().created; }

private:
    struct State
    {
        bool available = true;
        QString failure;
        QList<Call> calls;
        QList<QPair<QString, QString>> created;
    };
    static State &state()
    {
        static State s;
        return s;
    }

    class Context : public NativeExtensionContext
    {
    public:
        QVariant call(const QString &function, const QStringList &args) override
        {
            Call call { function, args, {}, -1 };
            if (!args.isEmpty()) {
                QFile file(QUrl(args.first()).toLocalFile());
                if (file.open(QIODevice::ReadOnly)) {
                    call.fileSize = file.size();
                    if (call.fileSize <= MAX_RECORDED_BYTES)
                        call.fileContent = file.readAll();
                }
            }
            state().calls.append(call);
            if (!state().failure.isEmpty())
                throw NativeExtensionError(state().failure.toStdString());
            return {};
        }
    };
};
