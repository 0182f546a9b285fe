#include "protocol/PYIndexUnit.h"

namespace PYIndexUnit {

namespace {

inline bool inTable(char16_t c) { return c >= TableFirst && c <= TableLast; }

inline const char* entryOf(char16_t c) { return InitialsTable + (c - TableFirst) * 3; }

} // namespace

QString GetStrPYIndex(const QString& Str)
{
    // Each unit maps to exactly one unit, so the result is filled in place; goods lists run this on
    // every name, so it avoids a temporary per character.
    QString result(Str.size(), Qt::Uninitialized);
    QChar* out = result.data();
    const QChar* in = Str.constData();
    for (qsizetype i = 0, n = Str.size(); i < n; ++i) {
        const char16_t c = in[i].unicode();
        out[i] = (c > 127 && inTable(c)) ? QChar(char16_t(entryOf(c)[0])) : in[i];
    }
    return result;
}

QString GetPYIndex(const QString& OneWord, bool OnlyOne)
{
    if (OneWord.isEmpty())
        return QString();
    const char16_t c = OneWord.at(0).unicode();
    if (!inTable(c))
        return OneWord;
    const char* e = entryOf(c);
    if (OnlyOne)
        return QString(QChar(char16_t(e[0])));
    int len = 0;
    while (len < 3 && e[len] != ' ')
        ++len;
    return QString::fromLatin1(e, len);
}

} // namespace PYIndexUnit
