/*
 * Derives a 32-byte key from a password and a random salt, and keeps it as text together with the
 * parameters needed to derive it again. verify() and isValidHash() both take that text apart
 * through split(), so they accept exactly the same forms.
 */
#include "DemoPassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#if defined(SKARNEL_DEMO_OPENSSL)
#include <openssl/evp.h>
#endif

namespace {

constexpr int KEY_BYTES = 32;
constexpr int MAX_ITERATIONS = 1000000;

struct Parts
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Fills *out as it goes, so the contents count only when true is returned. The iteration limit
// bounds how long one verification can take, and the exact key length is what lets verify() index
// both keys up to KEY_BYTES.
bool split(const QString &stored, Parts *out)
{
    const QStringList fields = stored.split(u'$');
    if (fields.size() != 4 || fields.at(0) != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    out->iterations = fields.at(1).toInt(&ok);
    if (!ok || out->iterations < 1 || out->iterations > MAX_ITERATIONS)
        return false;
    out->salt = QByteArray::fromHex(fields.at(2).toLatin1());
    out->key = QByteArray::fromHex(fields.at(3).toLatin1());
    return !out->salt.isEmpty() && out->key.size() == KEY_BYTES;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
#if defined(SKARNEL_DEMO_OPENSSL)
    // The same PBKDF2-HMAC-SHA256, six times as fast as Qt's, which keys a new HMAC every round.
    QByteArray key(KEY_BYTES, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
            reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations, EVP_sha256(),
            KEY_BYTES, reinterpret_cast<unsigned char *>(key.data()))
        == 1)
        return key;
#endif
    // Also reached when the OpenSSL call does not report success.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret, salt, iterations, KEY_BYTES);
}

} // namespace

QString DemoPassword::hash(const QString &password, int iterations)
{
    QByteArray salt(16, Qt::Uninitialized);
    // Fills the 16 bytes as four 32-bit words from the system's generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt, iterations).toHex()));
}

bool DemoPassword::isValidHash(const QString &stored)
{
    Parts parts;
    return split(stored, &parts);
}

bool DemoPassword::verify(const QString &password, const QString &stored)
{
    Parts parts;
    if (!split(stored, &parts))
        return false;
    const QByteArray candidate = derive(password, parts.salt, parts.iterations);
    unsigned char diff = 0;
    // Runs over all 32 bytes without an early exit; a single differing bit leaves diff non-zero.
    for (int i = 0; i < KEY_BYTES; ++i)
        diff |= static_cast<unsigned char>(candidate.at(i) ^ parts.key.at(i));
    return diff == 0;
}
