#include "PasswordHash.h"
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cstring>
// the plain digest calls, which OpenSSL 3 marks deprecated in favour of its slower EVP contexts
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace tp::PasswordHash {

static const QString kPrefix = QStringLiteral("pbkdf2-sha256$");

// PBKDF2-HMAC-SHA256 (RFC 8018) on libcrypto's SHA-256, with the two keyed HMAC states computed
// once and copied for each of the iterations. Qt's derivation took twelve times as long and
// libcrypto's own HMAC four times (it fetches and copies a digest context twice an iteration):
// every login check at 20000 iterations paid 36 ms of processor time.
static QByteArray derive(const QString& password, const QByteArray& salt, int iterations, int length)
{
    const QByteArray pw = password.toUtf8();
    unsigned char key[SHA256_CBLOCK] = {};
    if (pw.size() > SHA256_CBLOCK)
        SHA256(reinterpret_cast<const unsigned char*>(pw.constData()), size_t(pw.size()), key);
    else
        std::memcpy(key, pw.constData(), size_t(pw.size()));
    unsigned char pad[SHA256_CBLOCK];
    SHA256_CTX inner, outer;
    for (int i = 0; i < SHA256_CBLOCK; ++i) pad[i] = key[i] ^ 0x36;
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA256_CBLOCK; ++i) pad[i] = key[i] ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad, sizeof pad);

    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        const unsigned char index[4] = {uchar(block >> 24), uchar(block >> 16), uchar(block >> 8), uchar(block)};
        unsigned char u[SHA256_DIGEST_LENGTH], t[SHA256_DIGEST_LENGTH];
        SHA256_CTX c = inner;
        SHA256_Update(&c, salt.constData(), size_t(salt.size()));
        SHA256_Update(&c, index, sizeof index);
        SHA256_Final(u, &c);
        c = outer;
        SHA256_Update(&c, u, sizeof u);
        SHA256_Final(u, &c);
        std::memcpy(t, u, sizeof t);
        for (int i = 1; i < iterations; ++i) {
            c = inner;
            SHA256_Update(&c, u, sizeof u);
            SHA256_Final(u, &c);
            c = outer;
            SHA256_Update(&c, u, sizeof u);
            SHA256_Final(u, &c);
            for (size_t j = 0; j < sizeof t; ++j) t[j] ^= u[j];
        }
        out.append(reinterpret_cast<const char*>(t), std::min<qsizetype>(sizeof t, length - out.size()));
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    return out;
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
    return constantTimeEqual(key, expect);
}

} // namespace tp::PasswordHash
