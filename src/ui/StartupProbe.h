#pragma once

#include <QLoggingCategory>
#include <QObject>

class QQuickWindow;

// Start-up: the first screen's time (info), the steps before it (debug).
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

// Tells when the first screen is on the display: for the first frame the window presents once its
// root object's "starting" property is false (the splash is gone), it logs the wall-clock time of
// the presentation in milliseconds since the epoch, under skarnel.startup at info level (off unless
// QT_LOGGING_RULES asks for it). The start-up benchmark reads that line.
class StartupProbe : public QObject
{
    Q_OBJECT
public:
    static void watch(QQuickWindow *window);

private:
    explicit StartupProbe(QQuickWindow *window);
    void frameSwapped(qint64 at);

    QQuickWindow *m_window;
    bool m_logged = false;
};
