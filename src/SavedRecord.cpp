/*
 * Keeps the saved preferences in a per-user INI file, opening the store anew for each operation. A
 * record exists when its url is a stored string: read() reports nothing found without one, and
 * writePosition() then refuses to write. write() stores the whole record except a password; a
 * plain one is only read and removed here. m_lastWritten mirrors the last successful write so that
 * repeats skip the file, and m_knownEmpty holds only after a clear that succeeded.
 */
#include "SavedRecord.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QVariant>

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
    // Goes through text because INI values can come back as strings: "12" gives 12, while "",
    // "1.5" or a number too large for int gives nullopt.
    const int i = v.toString().toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

bool isStoredString(const QVariant &v)
{
    // QSettings reads an INI value with an unquoted comma as a string list, which canConvert alone
    // would let through.
    return v.isValid() && v.canConvert<QString>() && v.typeId() != QMetaType::QVariantList
        && v.typeId() != QMetaType::QStringList;
}

bool synced(QSettings &store)
{
    // Writes now, so that status() covers this write; left to the destructor, a failure would go
    // unreported.
    store.sync();
    if (store.status() == QSettings::NoError)
        return true;
    qCWarning(lcPrefs) << "could not write the preferences";
    return false;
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
    // Checked first, or a damaged file could pass for one without a record.
    if (store->status() != QSettings::NoError)
        return Presence::Unreadable;
    const QVariant url = store->value(KEY_URL);
    if (!isStoredString(url))
        return Presence::None;
    found->url = url.toString();
    found->username = store->value(KEY_USERNAME).toString();
    found->domain = store->value(KEY_DOMAIN).toString();
    found->activeElement = storedInt(store->value(KEY_ACTIVE_ELEMENT)).value_or(0);
    // Stays optional, so a missing page differs from page 0.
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
    // Set only after a successful sync, so a failed write is tried again with the same values.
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
    // Keeps the mirror in step: after write() with page 3 and a move to page 5, a write() with
    // page 3 must not be skipped.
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
    // Without this, saving the same values after a clear would be skipped and the store would stay
    // empty.
    m_lastWritten.reset();
    m_knownEmpty = store->status() == QSettings::NoError;
}

void SavedRecord::forgetWritten()
{
    m_lastWritten.reset();
    m_knownEmpty = false;
}
