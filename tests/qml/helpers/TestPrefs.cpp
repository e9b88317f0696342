#include "TestPrefs.h"

#include <QSettings>

#include <stdexcept>

#include "Preferences.h"
#include "core/KeychainSecretStore.h"
#include "core/MemorySecretStore.h"

namespace {

std::unique_ptr<QSettings> openStore()
{
    return Preferences::openStore();
}

const QString PASSWORD_KEY = QStringLiteral("password");

} // namespace

TestPrefs::TestPrefs(QObject *parent) : QObject(parent) {}

TestPrefs::~TestPrefs() = default;

QString TestPrefs::shippedProvisioningFile() const
{
    return QStringLiteral(SKARNEL_SOURCE_DIR "/src/config/login.xml");
}

bool TestPrefs::install(const QString &kind, const QString &provisioningFile)
{
    std::unique_ptr<SecretStore> store;
    if (kind == QLatin1String("memory")) {
        auto memory = std::make_unique<MemorySecretStore>();
        m_memory = memory.get();
        store = std::move(memory);
    } else if (kind == QLatin1String("keychain")) {
        store = std::make_unique<KeychainSecretStore>(QStringLiteral("Skarnel"));
        m_keychain = std::make_unique<KeychainSecretStore>(QStringLiteral("Skarnel"));
    } else {
        qWarning("TestPrefs: unknown secret store kind %s", qPrintable(kind));
        return false;
    }
    try {
        Preferences::createInstance(std::move(store), provisioningFile);
    } catch (const std::logic_error &e) {
        qWarning("TestPrefs: %s", e.what());
        m_memory = nullptr;
        m_keychain.reset();
        return false;
    }
    m_kind = kind;
    return true;
}

SecretStore *TestPrefs::secrets() const
{
    if (m_memory)
        return m_memory;
    return m_keychain.get();
}

void TestPrefs::writeSavedRecord(const QVariantMap &values)
{
    auto store = openStore();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() == PASSWORD_KEY) {
            if (auto *s = secrets())
                s->write(PASSWORD_KEY, it.value().toString());
            else
                qWarning("TestPrefs: no protected storage installed; the password is not written");
        } else {
            store->setValue(it.key(), it.value());
        }
    }
    store->sync();
}

void TestPrefs::clearStore()
{
    auto store = openStore();
    store->clear();
    store->sync();
    if (auto *s = secrets())
        s->remove(PASSWORD_KEY);
}

bool TestPrefs::storeIsEmpty() const
{
    return openStore()->allKeys().isEmpty();
}

QStringList TestPrefs::storedKeys() const
{
    QStringList keys = openStore()->allKeys();
    keys.sort();
    return keys;
}

QVariant TestPrefs::storedValue(const QString &key) const
{
    return openStore()->value(key);
}

QVariant TestPrefs::secret(const QString &key) const
{
    auto *s = secrets();
    if (!s)
        return QVariant();
    QString value;
    if (s->read(key, &value) != SecretStore::Status::Ok)
        return QVariant();
    return value;
}
