#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// The platform's share sheet replaced by the test double of the native extensions, and the
// clipboard, for a Qt Quick Test.
class TestShare : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TestShare(QObject *parent = nullptr)
        : QObject(parent)
    { }

    Q_INVOKABLE void install();
    // The functions called on "dk.skarnel.share" so far, and the arguments of the last call.
    Q_INVOKABLE QStringList calls() const;
    Q_INVOKABLE QStringList lastArguments() const;
    Q_INVOKABLE QString clipboardText() const;
};
