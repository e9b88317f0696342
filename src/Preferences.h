#pragma once

#include <QObject>

// Placeholder; the full preferences object follows.
class Preferences : public QObject
{
    Q_OBJECT
public:
    static Preferences *instance();
};
