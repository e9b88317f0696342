#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// A profile that cannot be written, in a Qt Quick Test: a full disk (no file of the process may
// grow, as RLIMIT_FSIZE 0 makes it) or a read-only profile (the configuration and cache folders
// and what is in them lose their write bits; a test run as root gives up, on the UI thread, the
// capability that would let it write anyway). clear() undoes either.
class DiskFault : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DiskFault(QObject *parent = nullptr);
    ~DiskFault() override;

    Q_INVOKABLE bool fill();
    Q_INVOKABLE bool makeProfileReadOnly();
    Q_INVOKABLE void clear();
    // What the app has said about its storage is forgotten, as at a new start.
    Q_INVOKABLE void newRun();

private:
    bool m_full = false;
    QStringList m_readOnly;
    bool m_droppedOverride = false;
};
