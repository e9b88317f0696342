#include "StorageNotices.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStorage, "skarnel.storage", QtInfoMsg)

StorageNotices::StorageNotices(QObject *parent)
    : QObject(parent)
{ }

StorageNotices *StorageNotices::instance()
{
    static StorageNotices *notices = new StorageNotices;
    return notices;
}

void StorageNotices::report(Kind kind, const QString &text)
{
    if (m_said.contains(int(kind)))
        return;
    m_said.insert(int(kind));
    qCWarning(lcStorage).noquote() << text;
    m_lines.append(text);
    if (m_lines.size() == 1)
        emit messageChanged();
}

void StorageNotices::dismiss()
{
    if (m_lines.isEmpty())
        return;
    m_lines.removeFirst();
    emit messageChanged();
}

void StorageNotices::resetForTests()
{
    m_said.clear();
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    emit messageChanged();
}

QString StorageNotices::pagesNotKept()
{
    //% "Pages are no longer kept on this device for reading offline: its storage cannot be written."
    return qtTrId("STORAGE_PAGES_NOT_KEPT");
}

QString StorageNotices::positionNotSaved()
{
    //% "Where you are is no longer saved for the next start: the settings cannot be written."
    return qtTrId("STORAGE_POSITION_NOT_SAVED");
}

QString StorageNotices::settingsDamaged(const QString &copy, bool serverKept)
{
    const QString where = QDir::toNativeSeparators(copy);
    if (serverKept) {
        //% "The settings file was damaged: what could be read of it is used, and the damaged file is kept as “%1”."
        return qtTrId("STORAGE_SETTINGS_DAMAGED").arg(where);
    }
    //% "The settings file was damaged and the saved server could not be read from it: log on again. "
    //% "The damaged file is kept as “%1”."
    return qtTrId("STORAGE_SETTINGS_DAMAGED_LOST").arg(where);
}
