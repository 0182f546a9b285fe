#pragma once
// Keyed scrambler of settings values (the member cards' security code in Sys_Setup.ini [IC] ICPWD).
// Not a cipher: it keeps the code from being read at a glance. A random start value makes each
// scrambled text of the same clear text different.
#include <QString>

namespace DES {

// The modulus of both directions. 255 is the largest one-byte modulus, and with it every start value
// 0..255 decodes: for a clear code c in 1..254 and a running value R in 0..255, R + c < 2 * 255, so
// "T - R, or T - R + 255 when R is not below T" gives c back; the next running value T xor key stays
// within 0..255. Stored codes are read by another installation only when both use this modulus.
constexpr int Modulus = 255;

// Key used when a caller passes an empty key ("worbex" unless the settings say otherwise).
QString defaultKey();
// Key under which the card code is scrambled ("quvemb" unless the settings say otherwise).
QString settingsKey();
// Filled from the settings at start-up; an empty text restores the built-in value.
void setDefaultKey(const QString& key);
void setSettingsKey(const QString& key);

// Scrambled form of Src: 2 + 2n upper-case hexadecimal digits, the first pair the start value.
// Clear characters must have codes 1..254 and key characters codes up to 255, else tp::Exception.
QString EncrypStr(const QString& Src, const QString& Key = QString());
// The same with a given start value (0..255) instead of a random one.
QString EncrypStrFrom(const QString& Src, const QString& Key, int startValue);

// Clear form of a scrambled Src (digits in either case); empty for an empty Src. A text that is not
// pairs of hexadecimal digits raises tp::Exception.
QString UncrypStr(const QString& Src, const QString& Key = QString());

} // namespace DES
