/*
 * Turns a declared SQL shape and a list of values into statement text, and turns such text back
 * into the declaration and its values. render() replaces each `?` with a literal. match() splits
 * the text into tokens and walks them beside each declaration's tokens until one fits whole.
 * checkValue() then judges a single value by its slot, without the database, and gives the message
 * for a refusal. The two directions depend on each other: a literal form that render() writes has
 * to be one that tokens() and takeLiteral() read, so a change to one belongs in both.
 */
#include "Statements.h"
#include "Calendar.h"
#include "Currency.h"
#include "InputLimits.h"
#include "StatementsFinance.h"
#include "StatementsInventory.h"
#include "StatementsMaster.h"
#include "StatementsMembers.h"
#include "StatementsRepair.h"
#include "StatementsSales.h"
#include "StatementsShell.h"
#include "StatementsTill.h"
#include <QHash>
#include <QMutex>
#include <QDateTime>
#include <optional>
#include <cmath>
#include <stdexcept>

namespace tp::Statements {

// Built on the first call and then shared, in the order the areas are named here. That order
// counts in match(), which takes the first declaration that fits.
const QList<const Statement*>& catalogue()
{
    static const QList<const Statement*> all = [] {
        QList<const Statement*> l;
        for (const QList<const Statement*>& area : {shell::all(), master::all(), inventory::all(), sales::all(), members::all(),
                                                    finance::all(), repair::all(), till::all()})
            l += area;
        return l;
    }();
    return all;
}

// The index is filled once from catalogue(). A name used twice would keep the later declaration,
// since insert() replaces, and an unknown name gives null because value() falls back to a default
// pointer.
const Statement* find(const QString& name)
{
    static const QHash<QString, const Statement*> byName = [] {
        QHash<QString, const Statement*> h;
        for (const Statement* s : catalogue()) h.insert(QString::fromLatin1(s->name), s);
        return h;
    }();
    return byName.value(name);
}

namespace {

// Splits the kinds into quoted literals and bare numbers, for reading as well as for checking. A
// kind added to the enum counts as a number until it is excluded here.
bool isNumberKind(Kind k) { return k != Kind::Text && k != Kind::Date && k != Kind::DateTime; }

// Doubling the quotes keeps the whole text inside one literal: O'Brien becomes 'O''Brien', which
// tokens() reads back as O'Brien.
QString quoted(const QString& text)
{
    QString s = text;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// The message is put together from the slot's column, so a slot that can be refused here needs
// one.
std::invalid_argument unfit(const char* what, const Slot& slot) { return std::invalid_argument(std::string(what) + " for " + slot.column); }

// Writes one value in the form its kind has in SQL, or throws when it can't be written so. Bounds,
// date ranges and decimals are not looked at here; those are checkValue()'s part.
QString literal(const Slot& slot, const QVariant& v)
{
    if (v.isNull() || !v.isValid()) {
        if (!slot.nullOk) throw unfit("no value", slot);
        return QStringLiteral("null");
    }
    switch (slot.kind) {
    case Kind::Text: return quoted(v.toString());
    case Kind::Date:
    case Kind::DateTime: {
        // a QDateTime's own text has a 'T' between date and time: write the machine date
        if (v.typeId() == QMetaType::QDateTime)
            return quoted(v.toDateTime().toString(slot.kind == Kind::Date ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // A plain QDate is written without a time for a DateTime slot too. Any other type goes out
        // as its own text, with its format left to checkValue().
        if (v.typeId() == QMetaType::QDate) return quoted(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        return quoted(v.toString());
    }
    case Kind::Integer:
    case Kind::Flag: {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        // toLongLong() also reports success for a double with a fraction, so 2.5 would go out as
        // some whole number without the floor test. A double 3.0 passes and is written as 3.
        if (!ok || (v.typeId() == QMetaType::Double && std::floor(v.toDouble()) != v.toDouble())) throw unfit("not a whole number", slot);
        return QString::number(n);
    }
    case Kind::Money: {
        if (v.userType() == qMetaTypeId<Currency>()) return v.value<Currency>().toString4();
        // A text amount goes through Currency::parse() and not through a double, so its decimals
        // don't pass through a binary fraction first.
        if (v.typeId() == QMetaType::QString) {
            const std::optional<Currency> c = Currency::parse(v.toString());
            if (!c) throw unfit("not an amount", slot);
            return c->toString4();
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d)) throw unfit("not an amount", slot);
        return Currency::fromDouble(d).toString4();
    }
    case Kind::Quantity:
    case Kind::Number: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d)) throw unfit("not a number", slot);
        // Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 is written as
        // 0.3. Large values come out with an exponent, such as 1e+20, which is why tokens() has to
        // read a signed exponent.
        return QString::number(d, 'g', 15);
    }
    }
    // Each kind above returns or throws, so this is reached only by a value outside the enum.
    return QString();
}

// ---- tokens -------------------------------------------------------------------------------------

enum class Tok : quint8 { Word, Number, String, Null, Punct, Slot, Bad };

// Comparisons need kind and text together: the word null and the string 'null' have the same text
// and differ only in kind.
struct Token {
    Tok kind;
    QString text; // a word lower-cased, a string's value unquoted, a number or punctuation as written
};

// Letters of any script count, so a name in Chinese characters is one word and not a row of
// punctuation.
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
// only ASCII digits make a number: another script's digits are a word, which no shape has
bool digit(QChar c) { return c >= u'0' && c <= u'9'; }

// Splits SQL into tokens; `withSlots` makes `?` a slot token (the shapes). A comment, a `;` outside a
// literal, an unterminated literal or a quoted identifier give a Bad token, which matches nothing.
QList<Token> tokens(const QString& sql, bool withSlots)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        // Space is dropped here, so `id = ?` and `id=?` give the same tokens. Inside a literal it
        // is kept, because the string branch reads its characters itself.
        if (c.isSpace()) { ++i; continue; }
        if (c == u'\'') {
            QString v;
            ++i;
            bool closed = false;
            while (i < n) {
                if (sql.at(i) == u'\'') {
                    // Two quotes in a row are one quote of the value, and the literal goes on:
                    // 'it''s' gives it's. This test has to come before the closing one, or the
                    // literal would end at the first of the two.
                    if (i + 1 < n && sql.at(i + 1) == u'\'') { v += u'\''; i += 2; continue; }
                    ++i;
                    closed = true;
                    break;
                }
                v += sql.at(i++);
            }
            // An unclosed literal has run to the end of the text, so the loop ends after this Bad
            // token.
            out.append({closed ? Tok::String : Tok::Bad, v});
            continue;
        }
        // A number may start with its point, as in .5, but a point without a digit after it is
        // punctuation, as in a qualified column name.
        if (digit(c) || (c == u'.' && i + 1 < n && digit(sql.at(i + 1)))) {
            qsizetype j = i;
            while (j < n && digit(sql.at(j))) ++j;
            if (j < n && sql.at(j) == u'.') { ++j; while (j < n && digit(sql.at(j))) ++j; }
            if (j < n && (sql.at(j) == u'e' || sql.at(j) == u'E')) {
                // The exponent is taken only when a digit follows it. In 1e+5 j moves past the 5;
                // in 1e it stays on the e, and the test below makes the token Bad.
                qsizetype k = j + 1;
                if (k < n && (sql.at(k) == u'+' || sql.at(k) == u'-')) ++k;
                if (k < n && digit(sql.at(k))) { j = k; while (j < n && digit(sql.at(j))) ++j; }
            }
            if (j < n && wordChar(sql.at(j))) { out.append({Tok::Bad, {}}); return out; } // "1abc"
            out.append({Tok::Number, sql.mid(i, j - i)});
            i = j;
            continue;
        }
        if (wordChar(c)) {
            qsizetype j = i;
            while (j < n && wordChar(sql.at(j))) ++j;
            // Shapes pass through here as well, so both sides are lower-cased and keywords and
            // names compare without regard to case. String values keep their case.
            const QString w = sql.mid(i, j - i).toLower();
            out.append({w == QLatin1String("null") ? Tok::Null : Tok::Word, w});
            i = j;
            continue;
        }
        if (c == u'?' && withSlots) { out.append({Tok::Slot, {}}); ++i; continue; }
        // The slot test above has to come first: a `?` that reaches this line is in a sent text
        // and is Bad. A single minus or slash falls through to punctuation, which negative numbers
        // and arithmetic need.
        if ((c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') || (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') || c == u';' ||
            c == u'"' || c == u'`' || c == u'[' || c == u'?' || c == u'$' || c == u':' || c == u'@' || c == u'#' || c.unicode() == 0) {
            out.append({Tok::Bad, {}});
            return out;
        }
        // two-character operators
        if (i + 1 < n) {
            // The pair is one token only when written together: `<=` in a shape is not matched by
            // `< =`.
            const QString two = sql.mid(i, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=") || two == QLatin1String("!=") ||
                two == QLatin1String("||")) {
                out.append({Tok::Punct, two});
                i += 2;
                continue;
            }
        }
        out.append({Tok::Punct, QString(c)});
        ++i;
    }
    return out;
}

// A shape's tokens, made once per declaration.
const QList<Token>& shapeTokens(const Statement* s)
{
    static QMutex mutex;
    static QHash<const Statement*, QList<Token>> made;
    QMutexLocker lock(&mutex);
    auto it = made.find(s);
    if (it == made.end()) it = made.insert(s, tokens(QString::fromUtf8(s->shape), true));
    return *it;
}

// One value literal at `i` for `slot`: advances i past it. False when the tokens there are not one.
bool takeLiteral(const QList<Token>& t, qsizetype& i, const Slot& slot, QVariant& value)
{
    if (i >= t.size()) return false;
    // Null is taken for a slot of any kind, even one without nullOk; checkValue() is what refuses
    // it there.
    if (t[i].kind == Tok::Null) {
        ++i;
        value = QVariant();
        return true;
    }
    if (!isNumberKind(slot.kind)) {
        if (t[i].kind != Tok::String) return false;
        value = t[i++].text;
        return true;
    }
    // The minus is a token of its own, so -5 arrives as two. j runs ahead and i moves only on
    // success, which leaves i in place when a lone minus or a word stands here.
    bool negative = false;
    qsizetype j = i;
    if (t[j].kind == Tok::Punct && t[j].text == QLatin1String("-")) { negative = true; ++j; }
    if (j >= t.size() || t[j].kind != Tok::Number) return false;
    const QString text = (negative ? QStringLiteral("-") : QString()) + t[j].text;
    if (slot.kind == Kind::Integer || slot.kind == Kind::Flag) {
        bool ok = false;
        // Whole numbers have to be written as such: 5.0, 5e0 and a number beyond 64 bits fail to
        // convert, and the statement then doesn't match.
        const qint64 n = text.toLongLong(&ok);
        if (!ok) return false;
        value = n;
    } else {
        bool ok = false;
        (void)text.toDouble(&ok);
        if (!ok) return false;
        // the text itself, so that a check can count its decimals
        value = text;
    }
    i = j + 1;
    return true;
}

// Walks the shape and the sent tokens side by side, with i in the sent ones. For `delete from chbg
// where id = ?` and `DELETE FROM chbg WHERE id=7`, the words and the `=` agree one by one, then
// the slot takes 7 and values holds that one number. slotList needs an entry for each slot token
// of the shape. On false, values may hold a part of the row and is not to be used.
bool matchOne(const QList<Token>& shape, const QList<const Slot*>& slotList, const QList<Token>& sent, QList<QVariant>& values)
{
    values.clear();
    qsizetype i = 0;
    int slot = 0;
    for (const Token& s : shape) {
        if (s.kind == Tok::Slot) {
            const Slot& sl = *slotList.at(slot++);
            if (!sl.list) {
                QVariant v;
                if (!takeLiteral(sent, i, sl, v)) return false;
                values.append(v);
                continue;
            }
            // The parentheses belong to the list slot, so a shape says `in ?` and not `in (?)`;
            // render() writes them too.
            if (i >= sent.size() || sent[i].kind != Tok::Punct || sent[i].text != QLatin1String("(")) return false;
            ++i;
            QVariantList list;
            for (;;) {
                QVariant v;
                // An empty list fails here, because `)` is no literal, and so does (1,) after its
                // comma. A null inside a list is refused whatever nullOk says.
                if (!takeLiteral(sent, i, sl, v) || v.isNull()) return false;
                list.append(v);
                // Stops at the first item over the limit, so a longer list is not read to its end.
                if (list.size() > kLongestList) return false;
                if (i >= sent.size() || sent[i].kind != Tok::Punct) return false;
                if (sent[i].text == QLatin1String(")")) { ++i; break; }
                if (sent[i].text != QLatin1String(",")) return false;
                ++i;
            }
            values.append(QVariant(list)); // append(list) would add its items one by one
            continue;
        }
        if (i >= sent.size()) return false;
        const Token& t = sent[i];
        if (t.kind != s.kind || t.text != s.text) return false;
        ++i;
    }
    // Tokens left over mean the text says more than the shape, such as an added `or 1=1`, and that
    // is no match.
    return i == sent.size();
}

} // namespace

// The count is compared with the fields, and the loop then takes one field for each `?`, so a
// shape needs as many `?` as it has fields. The loop doesn't look at quotes, while tokens() does:
// a `?` inside a quoted constant of a shape would be filled here but read as text there.
QString render(const Statement& s, const QList<QVariant>& values)
{
    if (values.size() != s.fields.size())
        throw std::invalid_argument(std::string("statement ") + s.name + ": " + std::to_string(values.size()) + " values for " +
                                    std::to_string(s.fields.size()) + " slots");
    const QString shape = QString::fromUtf8(s.shape);
    QString out;
    out.reserve(shape.size() + 32 * values.size());
    int k = 0;
    for (const QChar c : shape) {
        if (c != u'?') { out += c; continue; }
        const Slot& slot = s.fields.at(k);
        const QVariant& v = values.at(k++);
        if (!slot.list) {
            const QString lit = literal(slot, v);
            if (lit.startsWith(u'-') && out.endsWith(u'-')) out += u' '; // "a-?" with -5 is "a- -5", not a comment
            out += lit;
            continue;
        }
        const QVariantList list = v.toList();
        // The same limits as in matchOne(), so that a list sent from here is one that can be
        // matched.
        if (list.isEmpty() || list.size() > kLongestList) throw std::invalid_argument(std::string("list of ") + slot.column + " empty or too long");
        out += u'(';
        for (qsizetype j = 0; j < list.size(); ++j) {
            if (j) out += u',';
            out += literal(slot, list.at(j));
        }
        out += u')';
    }
    return out;
}

// One Bad token anywhere rules out every declaration, so it is looked for once before comparing.
// After that the first fit in the order of `among` wins: of two declarations with the same tokens
// the later one is not reached.
Match match(const QString& sql, const QList<const Statement*>& among)
{
    const QList<Token> sent = tokens(sql, false);
    for (const Token& t : sent)
        if (t.kind == Tok::Bad) return {};
    for (const Statement* s : among) {
        const QList<Token>& shape = shapeTokens(s);
        QList<const Slot*> slotList;
        for (const Slot& sl : s->fields) slotList.append(&sl);
        QList<QVariant> values;
        if (matchOne(shape, slotList, sent, values)) return {s, values};
    }
    return {};
}

Match match(const QString& sql) { return match(sql, catalogue()); }

namespace {

QString nameOf(const Slot& slot) { return slot.caption ? QString::fromUtf8(slot.caption) : QStringLiteral("输入的值"); }

// A whole bound is written without an exponent however long it is; 0.5 stays 0.5.
QString number(double d) { return std::floor(d) == d ? QString::number(qint64(d)) : QString::number(d, 'g', 15); }

} // namespace

// The order of the tests matters: list, then null, then quoted kinds, then numbers, so that each
// later step can rely on a present single value of a known sort. The first rule broken gives the
// message and the rest are not tried.
QString checkValue(const Slot& slot, const QVariant& value, const QDate& today, int textSize)
{
    const QString name = nameOf(slot);
    if (slot.list) {
        const QVariantList list = value.toList();
        if (list.isEmpty() || list.size() > kLongestList) return QStringLiteral("%1不能为空，且最多%2项！").arg(name).arg(kLongestList);
        // The copy has `list` off, so the inner call judges one item; with the slot itself it
        // would take each item for a list again. Nulls are refused before that call, because the
        // copy keeps nullOk.
        Slot one = slot;
        one.list = false;
        for (const QVariant& v : list) {
            if (v.isNull() || !v.isValid()) return QStringLiteral("%1不能为空！").arg(name);
            const QString m = checkValue(one, v, today, textSize);
            if (!m.isEmpty()) return m;
        }
        return QString();
    }
    if (value.isNull() || !value.isValid()) return slot.nullOk ? QString() : QStringLiteral("%1不能为空！").arg(name);
    if (!isNumberKind(slot.kind)) {
        const QString text = value.toString();
        if (text.contains(QChar(0))) return QStringLiteral("%1含有无效字符！").arg(name);
        if (slot.kind == Kind::Text) {
            // the engines count characters, not UTF-16 units
            if (textSize > 0 && text.size() > textSize && text.toUcs4().size() > textSize)
                return QStringLiteral("%1超过了%2个字符！").arg(name).arg(textSize);
            return QString();
        }
        // A yyyy-MM-dd date is exactly ten characters, so anything longer carries a time, which a
        // Date slot refuses.
        const bool hasTime = text.size() > 10;
        if (!Calendar::IsMachineDate(text) || (slot.kind == Kind::Date && hasTime)) return QStringLiteral("%1不是有效的日期！").arg(name);
        const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        // Both ends are included. With today at 2024-05-10, a document's date may run from
        // 2000-01-01 to 2025-05-10, and an anyDate one from 1900-01-01 to 2024-05-10.
        const QDate first = slot.anyDate ? QDate(1900, 1, 1) : QDate(2000, 1, 1);
        const QDate last = slot.anyDate ? today : today.addYears(1);
        if (!d.isValid() || d < first || d > last)
            return QStringLiteral("%1的日期超出范围（%2 至 %3）！").arg(name, first.toString(QStringLiteral("yyyy-MM-dd")), last.toString(QStringLiteral("yyyy-MM-dd")));
        return QString();
    }
    // a number from a text: only what match() takes (an optional minus, digits, a point, an
    // exponent), not " 5" or "0x5"
    const bool currency = value.userType() == qMetaTypeId<Currency>();
    // A bool would convert to 0 or 1 without complaint, so it is ruled out by type, for Flag slots
    // as well.
    bool ok = value.typeId() != QMetaType::Bool;
    double d = 0;
    if (currency) d = value.value<Currency>().toDouble();
    else if (ok) d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return QStringLiteral("%1不是有效的数字！").arg(name);
    if (slot.kind == Kind::Flag && d != 0 && d != 1) return QStringLiteral("%1只能是0或1！").arg(name);
    if (slot.kind == Kind::Integer && std::floor(d) != d) return QStringLiteral("%1必须是整数！").arg(name);
    // decimals: of the text sent, or of the number as render() writes it
    if (slot.kind == Kind::Money || slot.kind == Kind::Quantity) {
        const QString t = currency ? value.value<Currency>().toString4()
                          : value.typeId() == QMetaType::QString ? value.toString() : QString::number(d, 'g', 15);
        const qsizetype dot = t.indexOf(u'.');
        // Decimals are counted as written: 1.2345 passes and 1.23450 does not. An exponent is
        // refused outright, since 1e-7 shows no point and would otherwise pass as having no
        // decimals.
        if (t.contains(u'e', Qt::CaseInsensitive) || (dot >= 0 && t.size() - dot - 1 > 4)) return QStringLiteral("%1最多保留4位小数！").arg(name);
    }
    // The slot's own bounds can be narrowed here but not widened. A Money slot with the defaults
    // ends up with 0 to kLargestEntry, as its infinite max gives way; one that allows negatives
    // stops at -kLargestEntry.
    double min = slot.min, max = slot.max;
    if (slot.kind == Kind::Money || slot.kind == Kind::Quantity) {
        min = std::max(min, -kLargestEntry);
        max = std::min(max, kLargestEntry);
    } else if (slot.kind == Kind::Integer) {
        min = std::max(min, double(std::numeric_limits<qint32>::min()));
        max = std::min(max, double(std::numeric_limits<qint32>::max()));
    }
    if (d < min) return min == 0 ? QStringLiteral("%1不能小于0！").arg(name) : QStringLiteral("%1不能小于%2！").arg(name, number(min));
    if (d > max) return QStringLiteral("%1不能大于%2！").arg(name, number(max));
    return QString();
}

} // namespace tp::Statements
