/*
 * Scrambles text into hexadecimal pairs and back by chaining: every pair depends on the one before
 * it, on one clear character and on one key character, the key repeating as needed. Both
 * directions must use the same key. An empty key argument falls back to defaultKey(), not
 * settingsKey(), so callers wanting the latter pass it themselves. The two keys are shared state
 * behind one mutex.
 */
#include "DES.h"

#include "protocol/Exception.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace DES {

namespace {

const QString BuiltInDefaultKey = QStringLiteral("worbex");
const QString BuiltInSettingsKey = QStringLiteral("quvemb");

QMutex keyLock;  // the card reader may decode from a background task
QString g_defaultKey = BuiltInDefaultKey;
QString g_settingsKey = BuiltInSettingsKey;

QString effectiveKey(const QString& key)
{
    // defaultKey() takes the lock and returns a copy, so the rest works unlocked on a stable key.
    const QString k = key.isEmpty() ? defaultKey() : key;
    // A larger code would push the XOR result beyond the one byte that appendHex writes.
    for (QChar ch : k)
        if (ch.unicode() > 255)
            throw tp::Exception(QStringLiteral("密钥含有无效字符！"));
    return k;
}

int hexValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

void appendHex(QString& out, int v)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    out.append(QChar(digits[(v >> 4) & 0xF]));
    out.append(QChar(digits[v & 0xF]));
}

} // namespace

QString defaultKey()
{
    QMutexLocker lock(&keyLock);
    return g_defaultKey;
}

QString settingsKey()
{
    QMutexLocker lock(&keyLock);
    return g_settingsKey;
}

void setDefaultKey(const QString& key)
{
    QMutexLocker lock(&keyLock);
    g_defaultKey = key.isEmpty() ? BuiltInDefaultKey : key;
}

void setSettingsKey(const QString& key)
{
    QMutexLocker lock(&keyLock);
    g_settingsKey = key.isEmpty() ? BuiltInSettingsKey : key;
}

QString EncrypStrFrom(const QString& Src, const QString& Key, int startValue)
{
    const QString key = effectiveKey(Key);
    for (QChar ch : Src)
        if (ch.unicode() == 0 || ch.unicode() >= Modulus)
            throw tp::Exception(QStringLiteral("待加密的文本含有无效字符！"));
    int r = startValue & 0xFF;
    QString out;
    out.reserve(2 + 2 * Src.size());
    appendHex(out, r);
    for (qsizetype i = 0; i < Src.size(); ++i) {
        // Start 10, "A" (65) and key character "a" (97): 75 XOR 97 is 42, so the text is "0A2A".
        r = ((r + Src.at(i).unicode()) % Modulus) ^ key.at(i % key.size()).unicode();
        appendHex(out, r);
    }
    return out;
}

QString EncrypStr(const QString& Src, const QString& Key)
{
    return EncrypStrFrom(Src, Key, int(QRandomGenerator::global()->bounded(256)));
}

QString UncrypStr(const QString& Src, const QString& Key)
{
    if (Src.isEmpty())
        return QString();
    const QString key = effectiveKey(Key);
    if (Src.size() % 2 != 0)
        throw tp::Exception(QStringLiteral("加密文本格式错误！"));
    const auto pairAt = [&](qsizetype i) {
        const int hi = hexValue(Src.at(i));
        const int lo = hexValue(Src.at(i + 1));
        if (hi < 0 || lo < 0)
            throw tp::Exception(QStringLiteral("加密文本格式错误！"));
        return hi * 16 + lo;
    };
    // The first pair carries no character, so "0A" alone decodes to an empty text.
    int r = pairAt(0);
    QString out;
    out.reserve(Src.size() / 2 - 1);
    for (qsizetype i = 2, k = 0; i < Src.size(); i += 2, ++k) {
        const int v = pairAt(i);
        const int t = v ^ key.at(k % key.size()).unicode();
        // Undoes the modulus. With r 10 and t 75 the result is 65; where the sum wrapped, r 250
        // and t 60 give 60 - 250 + 255, again 65.
        out.append(QChar(char16_t(r < t ? t - r : t - r + Modulus)));
        // The chain continues from the scrambled value, not from t, just as the encoder carries
        // its r on.
        r = v;
    }
    return out;
}

} // namespace DES
