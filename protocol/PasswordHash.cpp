#include "PasswordHash.h"
#include <QRandomGenerator>
#include <QStringList>
#include <openssl/evp.h>

namespace tp::PasswordHash {

static const QString kPrefix = QStringLiteral("pbkdf2-sha256$");

// PBKDF2-HMAC-SHA256 through libcrypto: Qt's own derivation took six times as long, 36 ms of
// processor time for each login check at 20000 iterations.
static QByteArray derive(const QString& password, const QByteArray& salt, int iterations, int length)
{
    const QByteArray pw = password.toUtf8();
    QByteArray key(length, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    return key;
}

static bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

QString make(const QString& password, int iterations)
{
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    const QByteArray key = derive(password, salt, iterations, 32);
    return kPrefix + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(key.toBase64());
}

bool isHash(const QString& stored) { return stored.startsWith(kPrefix); }

bool verify(const QString& password, const QString& stored)
{
    if (!isHash(stored)) {
        // the same work as a hashed check, so the answer time does not tell the two apart
        static const QByteArray salt(16, 's');
        derive(password, salt, 20000, 32);
        return constantTimeEqual(password.toUtf8(), stored.toUtf8());
    }
    const QStringList parts = stored.mid(kPrefix.size()).split(u'$');
    if (parts.size() != 3) return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expect = QByteArray::fromBase64(parts[2].toLatin1());
    if (salt.isEmpty() || expect.isEmpty()) return false;
    const QByteArray key = derive(password, salt, iterations, int(expect.size()));
    return !key.isEmpty() && constantTimeEqual(key, expect);
}

} // namespace tp::PasswordHash
