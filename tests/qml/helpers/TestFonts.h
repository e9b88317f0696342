#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QObject>
#include <QQmlEngine>

// The platform's font size setting, as a test sets it: the application font's pixel size.
class TestFonts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void setPixelSize(int pixels)
    {
        QFont font = QGuiApplication::font();
        font.setPixelSize(pixels);
        QGuiApplication::setFont(font);
    }
};
