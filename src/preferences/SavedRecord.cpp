#include "SavedRecord.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QVariant>

#include "core/StorageNotices.h"

Q_DECLARE_LOGGING_CATEGORY(lcPrefs)

namespace {

const QString KEY_URL = QStringLiteral("url");
const QString KEY_USERNAME = QStringLiteral("username");
const QString KEY_PASSWORD = QStringLiteral("password");
const QString KEY_DOMAIN = QStringLiteral("domain");
const QString KEY_ACTIVE_ELEMENT = QStringLiteral("activeElement");
const QString KEY_CURRENT_PAGE = QStringLiteral("currentPage");

// A stored value counts as an integer when it is one, or text that reads as one.
std::optional<int> storedInt(const QVariant &v)
{
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const int i = v.toString().toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

bool isStoredString(const QVariant &v)
{
    return v.isValid() && v.canConvert<QString>() && v.typeId() != QMetaType::QVariantList
        && v.typeId() != QMetaType::QStringList;
}

// A write that does not reach the file (a full disk, a read-only profile): the app goes on, and
// says once that where the user is will not be there at the next start.
bool synced(QSettings &store)
{
    store.sync();
    if (store.status() == QSettings::NoError)
        return true;
    qCWarning(lcPrefs) << "could not write the preferences";
    StorageNotices::instance()->report(StorageNotices::Kind::PositionNotSaved, StorageNotices::positionNotSaved());
    return false;
}

// The settings file could not be taken as a whole (a line that is no key and value, bytes that
// are no text, a url that is not a text): one copy is kept aside for a look, and the file is
// written anew from what could be read of it, so that the saved server is not lost with the rest.
void keepDamagedAside(QSettings &damaged, bool serverKept)
{
    const QString file = damaged.fileName();
    const QString aside = file + QStringLiteral(".broken");
    QFile::remove(aside);
    if (!QFile::copy(file, aside))
        qCWarning(lcPrefs) << "the damaged settings file could not be kept aside";
    QVariantMap readable;
    for (const QString &key : damaged.allKeys())
        readable.insert(key, damaged.value(key));
    QFile::remove(file);
    QSettings anew(file, QSettings::IniFormat);
    for (auto it = readable.cbegin(); it != readable.cend(); ++it) {
        if (it.key() != KEY_URL || isStoredString(it.value()))
            anew.setValue(it.key(), it.value());
    }
    anew.sync();
    qCWarning(lcPrefs).noquote() << "The settings file was damaged; kept aside as" << aside << "and written anew with"
                                 << anew.allKeys().size() << "keys";
    StorageNotices::instance()->report(
        StorageNotices::Kind::SettingsDamaged, StorageNotices::settingsDamaged(aside, serverKept));
}

} // namespace

std::unique_ptr<QSettings> SavedRecord::openStore()
{
    return std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Skarnel"), QStringLiteral("Skarnel mobile"));
}

SavedRecord::Presence SavedRecord::read(Found *found)
{
    auto store = openStore();
    // The file is read with the first value asked for; only then does the status say whether it
    // was whole.
    QVariant url = store->value(KEY_URL);
    if (store->status() == QSettings::AccessError)
        return Presence::Unreadable;
    if (store->status() == QSettings::FormatError || (store->contains(KEY_URL) && !isStoredString(url))) {
        keepDamagedAside(*store, isStoredString(url));
        store = openStore();
        url = store->value(KEY_URL);
        if (store->status() != QSettings::NoError)
            return Presence::Unreadable;
    }
    if (!isStoredString(url))
        return Presence::None;
    found->url = url.toString();
    found->username = store->value(KEY_USERNAME).toString();
    found->domain = store->value(KEY_DOMAIN).toString();
    found->activeElement = storedInt(store->value(KEY_ACTIVE_ELEMENT)).value_or(0);
    found->currentPage = storedInt(store->value(KEY_CURRENT_PAGE));
    const QVariant plain = store->value(KEY_PASSWORD);
    found->plainPassword = plain.isValid() ? std::optional<QString>(plain.toString()) : std::nullopt;
    return Presence::Found;
}

bool SavedRecord::write(const Values &values)
{
    m_knownEmpty = false;
    if (m_lastWritten == values)
        return true;
    auto store = openStore();
    store->setValue(KEY_URL, values.url);
    store->setValue(KEY_USERNAME, values.username);
    store->setValue(KEY_DOMAIN, values.domain);
    store->setValue(KEY_ACTIVE_ELEMENT, values.activeElement);
    store->setValue(KEY_CURRENT_PAGE, values.currentPage);
    if (!synced(*store))
        return false;
    m_lastWritten = values;
    return true;
}

bool SavedRecord::writePosition(int activeElement, int currentPage)
{
    if (m_lastWritten && m_lastWritten->activeElement == activeElement && m_lastWritten->currentPage == currentPage)
        return true;
    auto store = openStore();
    if (!isStoredString(store->value(KEY_URL)))
        return false;
    store->setValue(KEY_ACTIVE_ELEMENT, activeElement);
    store->setValue(KEY_CURRENT_PAGE, currentPage);
    if (!synced(*store))
        return false;
    if (m_lastWritten) {
        m_lastWritten->activeElement = activeElement;
        m_lastWritten->currentPage = currentPage;
    }
    return true;
}

void SavedRecord::removePlainPassword()
{
    auto store = openStore();
    if (store->contains(KEY_PASSWORD)) {
        store->remove(KEY_PASSWORD);
        store->sync();
    }
}

void SavedRecord::clear()
{
    auto store = openStore();
    store->clear();
    store->sync();
    m_lastWritten.reset();
    m_knownEmpty = store->status() == QSettings::NoError;
}

void SavedRecord::forgetWritten()
{
    m_lastWritten.reset();
    m_knownEmpty = false;
}
