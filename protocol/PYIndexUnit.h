#pragma once
// Pinyin short codes: the first pinyin letter of every Chinese character of a name, other characters
// copied unchanged. Operators type these codes to find goods and other records (columns *NameShort).
#include <QString>

namespace PYIndexUnit {

constexpr char16_t TableFirst = 0x4E00;  // CJK Unified Ideographs covered by the table
constexpr char16_t TableLast = 0x9FA5;
constexpr int TableEntries = TableLast - TableFirst + 1;  // 20,902

// Three characters per code point from TableFirst on: the lower-case initials of its readings, most
// common reading first, distinct, padded with blanks. Entry of c starts at (c - TableFirst) * 3.
extern const char InitialsTable[];

// The short code of Str: every UTF-16 unit above 127 becomes its first initial (or stays as it is
// outside the table), units up to 127 are copied.
QString GetStrPYIndex(const QString& Str);

// The initials of the first character of OneWord: only the first one when OnlyOne, else all of its
// entry. OneWord comes back unchanged when its first character lies outside the table.
QString GetPYIndex(const QString& OneWord, bool OnlyOne);

} // namespace PYIndexUnit
