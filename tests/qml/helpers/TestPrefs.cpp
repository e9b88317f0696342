/*
 * Creates the process's Preferences over a chosen secret store, then reads and changes the same
 * settings and secrets from outside that instance. Settings go through a store object opened anew
 * for each call. Secrets take one of two paths, fixed by install(): directly into the memory
 * store's map, or through synchronous helpers on a separate keychain handle. Until install() has
 * succeeded there is no secret store to reach. Holding, releasing, failing and counting operations
 * work on the memory kind and leave the keychain alone.
 */
#include "TestPrefs.h"

#include <QFile>
#include <QMetaEnum>
#include <QProcess>
#include <QSettings>

#include <stdexcept>

#include "../../unit/support/KeyringDaemon.h"
#include "../../unit/support/SecretStoreSync.h"
#include "core/KeychainSecretStore.h"
#include "core/MemorySecretStore.h"
#include "preferences/Preferences.h"

namespace {

std::unique_ptr<QSettings> openStore()
{
    return Preferences::openStore();
}

const QString PASSWORD_KEY = QStringLiteral("password");

} // namespace

TestPrefs::TestPrefs(QObject *parent)
    : QObject(parent)
{ }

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
        // The memory store answers later, as the keychain does.
        memory->delayMs = 5;
        // The raw pointer has to be taken before the move, which leaves the local unique_ptr
        // empty.
        m_memory = memory.get();
        store = std::move(memory);
    } else if (kind == QLatin1String("keychain")) {
        store = std::make_unique<KeychainSecretStore>(QStringLiteral("Skarnel"));
        // One store is handed to Preferences and this one stays here; both use the same service
        // name, so they address the same entries.
        m_keychain = std::make_unique<KeychainSecretStore>(QStringLiteral("Skarnel"));
    } else {
        qWarning("TestPrefs: unknown secret store kind %s", qPrintable(kind));
        return false;
    }
    try {
        Preferences::createInstance(std::move(store), provisioningFile);
    } catch (const std::logic_error &e) {
        qWarning("TestPrefs: %s", e.what());
        // The store was moved into the failed call, so the pointer to it can no longer be relied
        // on; with both handles cleared, secrets() returns null.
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
        // The password is diverted to the secret store and does not reach the settings file; any
        // other key is written there unchecked.
        if (it.key() == PASSWORD_KEY) {
            if (m_memory)
                m_memory->secrets.insert(PASSWORD_KEY, it.value().toString());
            else if (auto *s = secrets())
                SecretStoreSync::write(*s, PASSWORD_KEY, it.value().toString());
            else
                qWarning("TestPrefs: no protected storage installed; the password is not written");
        } else {
            store->setValue(it.key(), it.value());
        }
    }
    // Puts the values on disk before returning, so that a store opened afterwards reads them.
    store->sync();
}

bool TestPrefs::damageStore(const QString &text)
{
    QFile file(storeFile());
    if (!file.open(QIODevice::Append))
        return false;
    // Both sides count UTF-8 bytes, not characters: "é" is 2 on each.
    return file.write(text.toUtf8()) == text.toUtf8().size();
}

QString TestPrefs::storeFile() const
{
    return openStore()->fileName();
}

void TestPrefs::clearStore()
{
    auto store = openStore();
    store->clear();
    store->sync();
    if (m_memory)
        m_memory->secrets.remove(PASSWORD_KEY);
    else if (auto *s = secrets())
        SecretStoreSync::remove(*s, PASSWORD_KEY);
}

bool TestPrefs::storeIsEmpty() const
{
    return openStore()->allKeys().isEmpty();
}

QStringList TestPrefs::storedKeys() const
{
    // Sorted so that a test can compare the result with a fixed list.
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
    // Asking contains() first keeps an entry that holds an empty string apart from one that does
    // not exist.
    if (m_memory)
        return m_memory->secrets.contains(key) ? QVariant(m_memory->secrets.value(key)) : QVariant();
    const SecretStoreSync::Outcome read = SecretStoreSync::read(*s, key);
    // Any status but Ok reads like an absent entry, so an invalid value alone does not prove that
    // nothing is stored.
    if (read.status != SecretStore::Status::Ok)
        return QVariant();
    return read.secret;
}

void TestPrefs::holdSecrets()
{
    if (m_memory)
        m_memory->hold = true;
}

void TestPrefs::releaseSecrets()
{
    if (m_memory)
        m_memory->release();
}

void TestPrefs::failSecrets(const QString &status)
{
    if (!m_memory)
        return;
    const QMetaEnum statuses = QMetaEnum::fromType<SecretStore::Status>();
    bool ok = false;
    // Looks the enumerator up by its name. A name that is not found selects OtherError, so a
    // misspelt status still makes operations fail.
    const int value = statuses.keyToValue(status.toLatin1().constData(), &ok);
    m_memory->failWith = ok ? SecretStore::Status(value) : SecretStore::Status::OtherError;
}

bool TestPrefs::lockKeyring()
{
    QProcess lock;
    lock.start(QStringLiteral("dbus-send"),
        { QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.secrets"),
            QStringLiteral("--print-reply"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service.Lock"),
            QStringLiteral("array:objpath:/org/freedesktop/secrets/collection/login") });
    // With --print-reply, dbus-send waits for the answer and exits with an error code if the call
    // failed, so true means the service accepted the request within 10 seconds.
    return lock.waitForFinished(10000) && lock.exitStatus() == QProcess::NormalExit && lock.exitCode() == 0;
}

bool TestPrefs::pauseKeyring(bool stopped)
{
    return KeyringDaemon::pause(stopped);
}

bool TestPrefs::restartKeyring()
{
    return KeyringDaemon::restart();
}

void TestPrefs::setSecretAnswerTimeout(int ms)
{
    // Acts on the store Preferences owns, not on the second keychain handle, so install() must
    // have run.
    Preferences::instance()->secretStore()->setAnswerTimeout(ms);
}

int TestPrefs::secretOperations() const
{
    // -1 means that nothing is being counted, as distinct from a memory store that has had 0
    // operations.
    return m_memory ? m_memory->calls : -1;
}
