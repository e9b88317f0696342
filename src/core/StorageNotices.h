#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// What the app could not keep on the device: the pages for reading offline, where the user is
// (for the next start), a settings file that was damaged and is kept aside. The app goes on
// without it, and says so in one line each, once a run: the shell shows the lines one at a time
// until each is closed.
class StorageNotices : public QObject
{
    Q_OBJECT
    // The line in front; empty when there is nothing (more) to say.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    enum class Kind { PagesNotKept, PositionNotSaved, SettingsDamaged };
    Q_ENUM(Kind)

    static StorageNotices *instance();

    // Says text, unless a line of this kind was said in this run already.
    void report(Kind kind, const QString &text);
    bool reported(Kind kind) const { return m_said.contains(int(kind)); }

    QString message() const { return m_lines.isEmpty() ? QString() : m_lines.first(); }
    // The line in front was read: the next one, if any, comes forward.
    Q_INVOKABLE void dismiss();

    // Tests only: a new run, as far as the notices go.
    void resetForTests();

    // The lines, in the user's language.
    static QString pagesNotKept();
    static QString positionNotSaved();
    // copy: where the damaged file is kept; serverKept: the saved server could be read from it.
    static QString settingsDamaged(const QString &copy, bool serverKept);

signals:
    void messageChanged();

private:
    explicit StorageNotices(QObject *parent = nullptr);

    QSet<int> m_said;
    QList<QString> m_lines;
};
