#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

// Stands in for the system's opener in a Qt Quick Test: while it exists, every URL that the
// program hands to QDesktopServices (Qt.openUrlExternally included) for http, https, file, mailto
// or one of the schemes a hostile page names (javascript, ssh, intent, data, smb) is recorded
// here instead of opened.
class UrlSink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList urls READ urls NOTIFY urlsChanged)

public:
    explicit UrlSink(QObject *parent = nullptr)
        : QObject(parent)
    {
        for (const char *scheme : SCHEMES)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
    }
    ~UrlSink() override
    {
        for (const char *scheme : SCHEMES)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QStringList urls() const { return m_urls; }
    Q_INVOKABLE void clear()
    {
        m_urls.clear();
        emit urlsChanged();
    }

public slots:
    void openUrl(const QUrl &url)
    {
        m_urls.append(url.toString());
        emit urlsChanged();
    }

signals:
    void urlsChanged();

private:
    static constexpr const char *SCHEMES[]
        = { "http", "https", "file", "mailto", "javascript", "ssh", "intent", "data", "smb" };
    QStringList m_urls;
};
