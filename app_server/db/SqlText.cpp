/*
 * Scans SQL text by character without parsing it. skipBlank is the base: the keyword,
 * trailing-text and placeholder scans step over comments through it, and writes judges a statement
 * by its first keyword alone.
 */
#include "SqlText.h"
#include <QStringList>

namespace srv::SqlText {

qsizetype skipBlank(const QString& s, qsizetype i)
{
    for (;;) {
        while (i < s.size() && s[i].isSpace()) ++i;
        if (i + 1 < s.size() && s[i] == u'-' && s[i + 1] == u'-') {
            while (i < s.size() && s[i] != u'\n') ++i;
            continue;
        }
        if (i + 1 < s.size() && s[i] == u'/' && s[i + 1] == u'*') {
            const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? s.size() : e + 2;
            continue;
        }
        return i;
    }
}

QString firstKeyword(const QString& sql)
{
    qsizetype i = skipBlank(sql, 0);
    while (i < sql.size() && sql[i] == u'(') i = skipBlank(sql, i + 1);
    qsizetype j = i;
    while (j < sql.size() && (sql[j].isLetter() || sql[j] == u'_')) ++j;
    // Empty when no letter or underscore stands there, as in blank text; "(select 1)" gives
    // "select".
    return sql.mid(i, j - i).toLower();
}

bool onlyTrailing(const QString& rest)
{
    qsizetype i = 0;
    for (;;) {
        i = skipBlank(rest, i);
        if (i < rest.size() && rest[i] == u';') { ++i; continue; }
        return i >= rest.size();
    }
}

bool writes(const QString& sql)
{
    const QString kw = firstKeyword(sql);
    // queries, and the transaction bracket that a read-only query opens for itself
    static const QStringList reading{QStringLiteral("select"), QStringLiteral("with"), QStringLiteral("values"),
                                     QStringLiteral("begin"), QStringLiteral("commit"), QStringLiteral("rollback")};
    // Anything not listed counts as writing, an empty keyword included.
    return !reading.contains(kw);
}

// Appends to out without clearing it. "a = ? and b = '?'" calls place once, with 0, and returns 1.
int rewritePlaceholders(const QString& sql, QString& out, const std::function<void(QString& out, int n)>& place)
{
    out.reserve(out.size() + sql.size() + 16);
    int n = 0;
    const qsizetype len = sql.size();
    for (qsizetype i = 0; i < len;) {
        const QChar ch = sql[i];
        if (ch == u'\'' || ch == u'"') {
            // a literal or quoted identifier; a doubled quote stays inside
            qsizetype j = i + 1;
            for (; j < len; ++j) {
                if (sql[j] != ch) continue;
                if (j + 1 < len && sql[j + 1] == ch) { ++j; continue; }
                break;
            }
            // An unclosed quote leaves j at len, so the clamp keeps the copy inside the text.
            j = std::min(j + 1, len);
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if ((ch == u'-' && i + 1 < len && sql[i + 1] == u'-') || (ch == u'/' && i + 1 < len && sql[i + 1] == u'*')) {
            // Also takes blanks and further comments that follow; all are copied unchanged, so a
            // "?" in them is never numbered.
            const qsizetype j = skipBlank(sql, i);
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (ch == u'?') place(out, n++);
        else out += ch;
        ++i;
    }
    return n;
}

} // namespace srv::SqlText
