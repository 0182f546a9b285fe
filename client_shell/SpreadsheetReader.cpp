/*
 * Loads the first sheet of an .xlsx, .xls or .csv file into a grid of display texts, and writes a
 * table of texts to a new workbook for the user to look at. open() picks a reader by content first
 * and extension second; the reader turns cells into text and passes them to setCell(), which
 * counts rows and columns from 1, and cell() looks them up later. The parts of an .xlsx are
 * streamed from the zip through XmlPart in a fixed order, because cells refer to shared strings
 * and styles that must be loaded already. A failed open() leaves the grid empty.
 */
#include "SpreadsheetReader.h"

#include "protocol/Exception.h"
#include "protocol/PacketColumn.h"

#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <freexl.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace tp {

const QString SpreadsheetReader::FileFilter = QStringLiteral("*.xls;*.xlsx;*.csv|*.xls;*.xlsx;*.csv");

namespace {

// Shared message for content that cannot be read. A zip that does not open gets it as well,
// whatever the cause, while cantOpen() names the file.
const QString kCorrupt = QStringLiteral("文件已损坏，或不是Excel文件");

QString cantOpen(const QString& fileName)
{
    return QStringLiteral("无法打开文件“%1”").arg(QDir::toNativeSeparators(fileName));
}

// ---- dates ---------------------------------------------------------------------------------

enum class DateKind { None, Date, DateTime, Time };

// The built-in number formats that show dates or times.
DateKind builtinDateKind(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return DateKind::Date;
    if (id == 22) return DateKind::DateTime;
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47)) return DateKind::Time;
    // Ids outside these lists, including the 0 that attributeInt() gives for an unreadable
    // numFmtId, leave the cell a plain number.
    return DateKind::None;
}

// A custom format shows a date when it has y, d or m outside quotes, escapes and brackets
// ([Red], [$-804]); a time when it has h or s. "m" next to h or s is minutes.
DateKind customDateKind(const QString& code)
{
    // Letters inside quotes do not count: yyyy"年"m"月"d"日" sets date through y, m and d alone, and
    // 0.00"d" sets neither flag. Both flags together make a DateTime, as in yyyy-mm-dd hh:mm.
    bool date = false, time = false;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (quoted) {
            if (c == u'"') quoted = false;
            continue;
        }
        if (c == u'"') quoted = true;
        else if (c == u'\\' || c == u'_' || c == u'*') ++i;
        else if (c == u'[') {
            // elapsed hours [h] are a duration, still a time
            const int end = code.indexOf(u']', i);
            // The bracket counts as a time when its content is one letter repeated: [h] and [mm]
            // do, while [Magenta] starts with m but has one m in seven characters and is skipped
            // as a colour.
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inner.isEmpty() && (inner.at(0) == u'h' || inner.at(0) == u'm' || inner.at(0) == u's') &&
                inner.count(inner.at(0)) == inner.size())
                time = true;
            // Without a closing bracket the rest of the code belongs to it, so the scan ends with
            // what was found so far.
            if (end < 0) break;
            i = end;
        } else if (c == u'y' || c == u'd' || c == u'e') date = true;
        else if (c == u'h' || c == u's') time = true;
        else if (c == u'm') date = date || !time; // months unless after hours
        else if (c == u';') break; // the positive section decides
    }
    if (date && time) return DateKind::DateTime;
    if (date) return DateKind::Date;
    if (time) return DateKind::Time;
    return DateKind::None;
}

// Splits a serial into whole days and a fraction of a day. In the 1900 system serial 45292 becomes
// 45291 days after 1899-12-31, which is 2024-01-01; in the 1904 system serial 0 is 1904-01-01
// itself and no day is taken off.
QString serialDateText(double serial, DateKind kind, bool date1904)
{
    // serial 60 is the spreadsheet's 1900-02-29, which did not exist; 61 on are one day late
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 31);
    double whole = std::floor(serial);
    qint64 days = qint64(whole);
    // Serials 59 and 60 both give 1900-02-28, and 61 gives 1900-03-01.
    if (!date1904 && days >= 60) --days; // 60 itself is shown as the last day of February
    // Rounding to milliseconds before the cut to whole seconds absorbs the error of the binary
    // fraction: 12:34:56 stored as 0.524259259259259 is a hair under 45296000 ms and would
    // otherwise show as 12:34:55.
    qint64 ms = qint64(std::llround((serial - whole) * 86400000.0));
    // A fraction just below 1 can round up to a full day. It has to carry into the date, because
    // 86400000 ms is outside the range of a QTime.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++days;
    }
    const QDate d = base.addDays(days);
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(ms / 1000 * 1000));
    switch (kind) {
    case DateKind::Date: return d.toString(QStringLiteral("yyyy-MM-dd"));
    case DateKind::DateTime: return d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + t.toString(QStringLiteral("HH:mm:ss"));
    case DateKind::Time: return t.toString(QStringLiteral("HH:mm:ss"));
    case DateKind::None: break;
    }
    return SpreadsheetReader::numberText(serial);
}

// A number written as the shortest text of itself: an optional minus, digits without a leading zero
// (or a single 0), an optional fraction without a trailing zero, at most 15 digits in all.
bool isPlainNumber(QByteArrayView v)
{
    const qsizetype n = v.size();
    qsizetype i = 0;
    int digits = 0;
    auto digit = [&](qsizetype k) { return v.at(k) >= '0' && v.at(k) <= '9'; };
    if (i < n && v.at(i) == '-') ++i;
    const qsizetype first = i;
    while (i < n && digit(i)) ++i, ++digits;
    // At least one digit must stand before the point, so ".5" is refused, and so is "007"; such
    // values go through a double and numberText() instead.
    const qsizetype whole = i - first;
    if (whole == 0 || (whole > 1 && v.at(first) == '0')) return false;
    if (i < n && v.at(i) == '.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < n && digit(i)) ++i, ++digits;
        if (i == fracStart || v.at(i - 1) == '0') return false;
    }
    // Text with up to 15 digits survives the trip through a double unchanged, so the caller may
    // keep it as it is. Longer text such as 0.30000000000000004 has to be rounded by numberText(),
    // which gives 0.3. Exponents such as 1E3 stop the scan early and fail on i != n.
    if (i != n || digits > 15) return false;
    // "-0" passes the tests above, but numberText() shows it as 0.
    return v != "-0";
}

// ---- column letters ------------------------------------------------------------------------

// "B12" -> row 12, column 2. False when it is no cell reference.
bool parseRef(QByteArrayView ref, int& row, int& column)
{
    qsizetype i = 0;
    int c = 0, r = 0;
    for (; i < ref.size(); ++i) {
        char ch = ref.at(i);
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z') break;
        // Letters are digits in base 26 running from 1 to 26, with no zero: "AB" is 1 * 26 + 2 =
        // 28. The limit is column XFD, 24 * 676 + 6 * 26 + 4 = 16384, and checking it at each
        // letter also keeps c from overflowing.
        c = c * 26 + (ch - 'A' + 1);
        if (c > 16384) return false;
    }
    // Both parts are needed: "12" has no letters and "B" has no digits. A "$" ends the letters and
    // is then refused as a digit.
    if (i == 0 || i == ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (ref.at(i) < '0' || ref.at(i) > '9') return false;
        r = r * 10 + (ref.at(i) - '0');
        if (r > 1048576) return false;
    }
    // The outputs are written even for row 0, as in "A0", where the result is false; callers use
    // them after true only.
    row = r;
    column = c;
    return r > 0;
}

// ---- XML -----------------------------------------------------------------------------------

// Reads one part's XML token by token on its UTF-8 bytes, streamed out of the zip: a sheet of
// 65535 rows is some 50 MB of markup, and a general reader's UTF-16 text and attribute lists cost
// more per cell than the cell. It still refuses what is not well-formed (tags that do not nest,
// unknown entities, bad UTF-8, text outside the root, a document type), and gives names without their
// namespace prefix. A part in another encoding is converted to UTF-8 first.
class XmlPart {
public:
    enum Token { StartElement, EndElement, Characters };
    // For r:id="rId1", qualified is r:id, local is id and raw is rId1 with entities not yet
    // resolved. All three point into m_buf and hold until the next call of next().
    struct Attribute {
        QByteArrayView qualified, local, raw;
    };

    // The zip entry is borrowed: Zip::parse() opens it and closes it after this object is gone.
    // The buffer starts at 256 KiB.
    explicit XmlPart(zip_file_t* f) : m_file(f), m_buf(1 << 18, Qt::Uninitialized) {}

    // The next token; false at the end of the document or when it is not well-formed (failed()).
    bool next();
    bool failed() const { return m_failed; }
    Token token() const { return m_token; }
    bool isStart() const { return m_token == StartElement; }
    bool isEnd() const { return m_token == EndElement; }
    bool isCharacters() const { return m_token == Characters; }
    // The local name of a start or end tag.
    QByteArrayView name() const { return m_name; }
    // The attributes of a start tag, values as written.
    const std::vector<Attribute>& attributes() const { return m_attrs; }
    // An attribute's value with its entities resolved; empty when absent. Valid until the next call.
    QByteArrayView attribute(QByteArrayView local);
    QByteArrayView value(const Attribute& a);
    // The characters of a text or CDATA section, entities resolved and line ends made "\n".
    QByteArrayView text() const { return m_text; }

private:
    bool fail()
    {
        m_failed = true;
        return false;
    }
    bool fill();
    bool start();
    bool readStartTag(qsizetype end);
    bool readEndTag(qsizetype end);
    // The offset of `what` at or after `from` in the buffer, reading on as needed; -1 when the
    // part ends first.
    qsizetype find(qsizetype from, const char* what);
    static bool decode(QByteArrayView raw, bool attribute, std::string* out);

    zip_file_t* m_file;
    QByteArray m_buf;
    // The unread bytes are m_buf[m_pos, m_end); what lies before m_pos may be dropped by the next
    // fill().
    qsizetype m_pos = 0, m_end = 0;
    bool m_eof = false, m_failed = false, m_started = false;
    // m_pendingEnd says that the last start tag closed itself and its end is still to be reported.
    // m_rootDone stays set once the root has closed, which bars a second root.
    bool m_rootDone = false, m_pendingEnd = false;
    Token m_token = Characters;
    QByteArrayView m_name, m_text;
    std::vector<Attribute> m_attrs;
    std::string m_path;               // the open elements' qualified names, end to end
    std::vector<qsizetype> m_marks;   // where each starts in m_path
    std::string m_textScratch, m_attrScratch;
};

// Adds bytes behind the unread ones, which first slide to the front of m_buf. Offsets, pointers
// and views taken before the call no longer hold and must be worked out again from m_pos. False
// means that nothing was added, either at the end of the part or after a read error; m_failed
// tells the two apart.
bool XmlPart::fill()
{
    if (m_eof) return false;
    if (m_pos > 0) {
        std::memmove(m_buf.data(), m_buf.constData() + m_pos, size_t(m_end - m_pos));
        m_end -= m_pos;
        m_pos = 0;
    }
    if (m_end == m_buf.size()) m_buf.resize(m_buf.size() * 2); // one token longer than the buffer
    const zip_int64_t n = zip_fread(m_file, m_buf.data() + m_end, zip_uint64_t(m_buf.size() - m_end));
    if (n < 0) {
        // Set along with the failure so that a later fill() does not read from the broken entry
        // again.
        m_eof = true;
        return fail();
    }
    if (n == 0) m_eof = true;
    m_end += qsizetype(n);
    return n > 0;
}

qsizetype XmlPart::find(qsizetype from, const char* what)
{
    const QByteArrayView w(what, qsizetype(std::strlen(what)));
    qsizetype at = from - m_pos; // offsets from m_pos stay true when the buffer moves
    for (;;) {
        const QByteArrayView have(m_buf.constData() + m_pos, m_end - m_pos);
        const qsizetype i = have.indexOf(w, at);
        if (i >= 0) return m_pos + i;
        // Resumes where a match could still straddle the old end: with 100 bytes searched for
        // "-->", the search goes on at offset 98, so "--" already there is found once ">" arrives.
        // Bytes before that are not searched twice.
        at = std::max(at, have.size() - w.size() + 1);
        if (!fill()) return -1;
    }
}

// The byte-order mark or the declaration's encoding: a part not in UTF-8 is read whole and
// converted (spreadsheet programs write UTF-8; the others are rare and small).
bool XmlPart::start()
{
    m_started = true;
    // One read may return less than asked for, so this repeats until 256 bytes are there or the
    // part ends. m_pos is still 0, so nothing moves.
    while (m_end < 256 && fill()) {
    }
    if (m_failed) return false;
    const QByteArrayView head(m_buf.constData(), m_end);
    std::optional<QStringDecoder> decoder;
    if (head.startsWith("\xEF\xBB\xBF")) m_pos = 3;
    else if (head.startsWith("\xFF\xFE")) decoder.emplace(QStringDecoder::Utf16LE);
    else if (head.startsWith("\xFE\xFF")) decoder.emplace(QStringDecoder::Utf16BE);
    else if (head.startsWith("<?xml")) {
        const qsizetype close = head.indexOf("?>");
        const QByteArrayView decl = head.first(close < 0 ? head.size() : close);
        const qsizetype at = decl.indexOf("encoding");
        if (at >= 0) {
            const qsizetype q = decl.indexOf('=', at);
            // Without an "=" q is -1 and b is 0; the b > 0 test then keeps the loop from running,
            // and the check after it refuses the part.
            qsizetype b = q + 1;
            while (b > 0 && b < decl.size() && (decl.at(b) == ' ' || decl.at(b) == '\t')) ++b;
            if (q < 0 || b >= decl.size() || (decl.at(b) != '"' && decl.at(b) != '\'')) return fail();
            const qsizetype e = decl.indexOf(decl.at(b), b + 1);
            if (e < 0) return fail();
            const QByteArray name = decl.sliced(b + 1, e - b - 1).toByteArray().toLower();
            if (name != "utf-8" && name != "utf8") {
                // QStringDecoder is looked up by the declared name and is not valid when Qt does
                // not know that encoding.
                decoder.emplace(name.constData());
                if (!decoder->isValid()) return fail();
            }
        }
    }
    if (!decoder) return true;
    // With m_pos at 0 nothing is dropped, so the buffer doubles until it holds the whole part.
    // This also leaves m_eof set, so that fill() cannot later append bytes in the old encoding to
    // the converted text.
    while (fill()) {
    }
    if (m_failed) return false;
    const QString text = (*decoder)(QByteArrayView(m_buf.constData(), m_end));
    if (decoder->hasError()) return fail();
    m_buf = text.toUtf8();
    if (m_buf.startsWith("\xEF\xBB\xBF")) m_buf.remove(0, 3);
    m_pos = 0;
    m_end = m_buf.size();
    // the declaration still names the old encoding; nothing reads it again
    return true;
}

// Resolves entities and normalises white space into out, replacing what was there. In text "\r\n"
// and a lone "\r" become one "\n"; in an attribute a line end or tab becomes a space, "\r\n"
// giving one. False for an "&" without ";", an unknown entity or a character number that XML does
// not allow.
bool XmlPart::decode(QByteArrayView raw, bool attribute, std::string* out)
{
    out->clear();
    const char* p = raw.data();
    const char* const end = p + raw.size();
    while (p < end) {
        const char c = *p;
        if (c == '\r') {
            *out += attribute ? ' ' : '\n';
            if (p + 1 < end && p[1] == '\n') ++p;
            ++p;
        } else if (attribute && (c == '\n' || c == '\t')) {
            *out += ' ';
            ++p;
        } else if (c == '&') {
            const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(end - p)));
            if (!semi) return false;
            const QByteArrayView name(p + 1, semi - p - 1);
            if (name == "lt") *out += '<';
            else if (name == "gt") *out += '>';
            else if (name == "amp") *out += '&';
            else if (name == "quot") *out += '"';
            else if (name == "apos") *out += '\'';
            else if (name.size() > 1 && name.at(0) == '#') {
                // Decimal and hexadecimal forms are both read: &#20013; and &#x4E2D; both give 中.
                const bool hex = name.at(1) == 'x';
                const QByteArrayView digits = name.sliced(hex ? 2 : 1);
                char32_t cp = 0;
                // Eight digits at most keep cp within 32 bits, since FFFFFFFF still fits; the
                // range check below can then rely on a number that has not wrapped round.
                if (digits.isEmpty() || digits.size() > 8) return false;
                for (char d : digits) {
                    int v;
                    if (d >= '0' && d <= '9') v = d - '0';
                    else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
                    else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
                    else return false;
                    cp = cp * (hex ? 16 : 10) + char32_t(v);
                }
                // the characters XML allows
                const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                                     (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
                // A character given by number is added as it is, past the white space rules: &#10;
                // in an attribute stays a line break, where a literal one becomes a space.
                if (!allowed) return false;
                *out += QString::fromUcs4(&cp, 1).toStdString();
            } else return false;
            p = semi + 1;
        } else {
            // the plain run up to the next character to change
            const char* q = p + 1;
            while (q < end && *q != '&' && *q != '\r' && !(attribute && (*q == '\n' || *q == '\t'))) ++q;
            out->append(p, size_t(q - p));
            p = q;
        }
    }
    return true;
}

// Gives a view of the tag itself when nothing needs changing, which spares most cells a copy.
// Otherwise the result lies in m_attrScratch, which the next value() or attribute() call may
// overwrite, so a caller that needs two values at once must copy one.
QByteArrayView XmlPart::value(const Attribute& a)
{
    const QByteArrayView raw = a.raw;
    bool plain = true;
    for (char c : raw)
        if (c == '&' || c == '\r' || c == '\n' || c == '\t') {
            plain = false;
            break;
        }
    if (plain) return raw;
    decode(raw, true, &m_attrScratch); // checked when the tag was read
    return QByteArrayView(m_attrScratch.data(), qsizetype(m_attrScratch.size()));
}

// The size comparison demands a name without prefix: asking for "id" does not match r:id. An
// attribute that is present but empty looks the same as an absent one.
QByteArrayView XmlPart::attribute(QByteArrayView local)
{
    for (const Attribute& a : m_attrs)
        if (a.local == local && a.qualified.size() == local.size()) return value(a);
    return {};
}

inline bool isXmlSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

inline QByteArrayView localName(QByteArrayView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

// The tag from m_pos ('<') to end ('>'), both in the buffer.
bool XmlPart::readStartTag(qsizetype end)
{
    const char* p = m_buf.constData() + m_pos + 1;
    const char* const stop = m_buf.constData() + end;
    // In <c r="A1"/> the byte before ">" is the slash. A slash inside a value cannot be taken for
    // it, because the closing quote comes after it.
    const bool selfClosing = stop[-1] == '/';
    const char* const last = selfClosing ? stop - 1 : stop;
    // One check covers the element name, the attribute names and the values, so none of them is
    // checked again later.
    if (!isValidUtf8(p, last - p)) return fail();
    const char* n = p;
    while (n < last && !isXmlSpace(*n)) ++n;
    const QByteArrayView qualified(p, n - p);
    if (qualified.isEmpty()) return fail();
    m_attrs.clear();
    while (n < last) {
        while (n < last && isXmlSpace(*n)) ++n;
        if (n == last) break;
        const char* a = n;
        while (n < last && *n != '=' && !isXmlSpace(*n)) ++n;
        const QByteArrayView aq(a, n - a);
        while (n < last && isXmlSpace(*n)) ++n;
        if (aq.isEmpty() || n == last || *n != '=') return fail();
        ++n;
        while (n < last && isXmlSpace(*n)) ++n;
        if (n == last || (*n != '"' && *n != '\'')) return fail();
        const char quote = *n++;
        const char* v = n;
        while (n < last && *n != quote) {
            if (*n == '<') return fail();
            ++n;
        }
        if (n == last) return fail();
        const QByteArrayView raw(v, n - v);
        ++n;
        // Decoded here just to see whether it can be; the result is dropped. Because a bad entity
        // fails the tag at this point, value() need not look at what decode() returns.
        if (raw.contains('&') && !decode(raw, true, &m_attrScratch)) return fail();
        m_attrs.push_back({aq, localName(aq), raw});
    }
    if (m_marks.empty() && m_rootDone) return fail(); // a second root
    // Names are stored without separators, and the marks tell them apart: inside worksheet,
    // sheetData and row, m_path is "worksheetsheetDatarow" and m_marks is 0, 9, 18. After the
    // first few tags this opens and closes elements without allocating.
    m_marks.push_back(qsizetype(m_path.size()));
    m_path.append(qualified.data(), size_t(qualified.size()));
    m_name = localName(qualified);
    m_token = StartElement;
    // For a self-closing tag next() reports the end on its following call, so handlers see <c/> as
    // a start and an end, just like <c></c>.
    m_pendingEnd = selfClosing;
    m_pos = end + 1;
    return true;
}

// The end tag must repeat the innermost open name, prefix included: <x:c> is not closed by </c>.
// Its bytes need no UTF-8 check of their own, since they have to equal a name that passed one.
bool XmlPart::readEndTag(qsizetype end)
{
    const char* p = m_buf.constData() + m_pos + 2;
    const char* e = m_buf.constData() + end;
    while (e > p && isXmlSpace(e[-1])) --e;
    const QByteArrayView qualified(p, e - p);
    if (m_marks.empty()) return fail();
    const qsizetype mark = m_marks.back();
    if (QByteArrayView(m_path.data() + mark, qsizetype(m_path.size()) - mark) != qualified) return fail();
    m_name = localName(qualified);
    m_path.resize(size_t(mark));
    m_marks.pop_back();
    if (m_marks.empty()) m_rootDone = true;
    m_token = EndElement;
    m_pos = end + 1;
    return true;
}

// Passes over comments, processing instructions and white space outside the root, and stops at a
// tag or a piece of text. Views from the previous token must not be used after this call, since it
// may move the buffer or refill a scratch string.
bool XmlPart::next()
{
    if (m_failed) return false;
    if (!m_started && !start()) return false;
    if (m_pendingEnd) {
        // a self-closing tag ends where it starts; its name is still in the buffer
        m_pendingEnd = false;
        m_path.resize(size_t(m_marks.back()));
        m_marks.pop_back();
        if (m_marks.empty()) m_rootDone = true;
        m_token = EndElement;
        return true;
    }
    for (;;) {
        // The order matters: fill() runs once the buffer is used up, and its false may be a read
        // error, which must not be taken for a proper end.
        if (m_pos == m_end && !fill()) {
            if (m_failed) return false;
            // the document ends here: whole only when its root closed
            return m_rootDone && m_marks.empty() ? false : fail();
        }
        const char* p = m_buf.constData() + m_pos;
        const qsizetype avail = m_end - m_pos;
        if (*p != '<') {
            const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(avail)));
            // Text is not handed out until the next "<" or the end of the part is in the buffer.
            // Otherwise a buffer edge could cut an entity or a multi-byte character in two and the
            // checks below would refuse good text.
            if (!lt && !m_eof) {
                fill();
                if (m_failed) return false;
                continue;
            }
            const QByteArrayView raw(p, lt ? lt - p : avail);
            m_pos += raw.size();
            if (m_marks.empty()) {
                for (char c : raw)
                    if (!isXmlSpace(c)) return fail(); // text outside the root
                continue;
            }
            if (!isValidUtf8(raw.data(), raw.size())) return fail();
            if (raw.contains('&') || raw.contains('\r')) {
                if (!decode(raw, false, &m_textScratch)) return fail();
                m_text = QByteArrayView(m_textScratch.data(), qsizetype(m_textScratch.size()));
            } else m_text = raw;
            m_token = Characters;
            return true;
        }
        // Nine bytes is the length of "<![CDATA[", the longest opening compared below. Near the
        // end of the part fewer will do, and the tests then work on what is there.
        if (avail < 9 && !m_eof) {
            fill();
            if (m_failed) return false;
            continue;
        }
        const QByteArrayView head(p, std::min<qsizetype>(avail, 9));
        const char second = avail > 1 ? p[1] : 0;
        if (second != '/' && second != '!' && second != '?') {
            // a start tag: the closing '>' outside quoted values
            qsizetype i = m_pos + 1;
            // A ">" inside quotes belongs to the value: in <f a="x>y"> the tag ends at the second
            // one.
            char quote = 0;
            for (;;) {
                if (i == m_end) {
                    // fill() moves the unread bytes to the front, so i must shift by the same
                    // distance. With m_pos at 200 and i at 262144, they become 0 and 261944.
                    const qsizetype oldPos = m_pos;
                    if (!fill()) return fail();
                    i += m_pos - oldPos;
                }
                const char c = m_buf.constData()[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') quote = c;
                else if (c == '>') break;
                else if (c == '<') return fail();
                ++i;
            }
            return readStartTag(i);
        }
        if (second == '/') {
            const qsizetype e = find(m_pos + 2, ">");
            if (e < 0) return fail();
            return readEndTag(e);
        }
        if (head.startsWith("<!--")) {
            // The search starts behind the four opening characters, so that "<!-->" does not count
            // as a finished comment by sharing its dashes.
            const qsizetype e = find(m_pos + 4, "-->");
            if (e < 0) return fail();
            m_pos = e + 3;
        } else if (head.startsWith("<![CDATA[")) {
            if (m_marks.empty()) return fail();
            const qsizetype e = find(m_pos + 9, "]]>");
            if (e < 0) return fail();
            // Taken after find(), which may have moved or enlarged the buffer. The offset e is
            // already right for the buffer as it is now.
            const char* b = m_buf.constData() + m_pos + 9;
            const QByteArrayView raw(b, m_buf.constData() + e - b);
            if (!isValidUtf8(raw.data(), raw.size())) return fail();
            if (raw.contains('\r')) {
                // line ends as in text; CDATA holds no entities, so "&" stays as it is
                m_textScratch.clear();
                // A "\r" followed by "\n" is dropped and the "\n" copied on the next round; a lone
                // "\r" becomes "\n". So "a\r\nb\rc" gives "a\nb\nc".
                for (qsizetype i = 0; i < raw.size(); ++i) {
                    if (raw.at(i) != '\r') m_textScratch += raw.at(i);
                    else if (i + 1 >= raw.size() || raw.at(i + 1) != '\n') m_textScratch += '\n';
                }
                m_text = QByteArrayView(m_textScratch.data(), qsizetype(m_textScratch.size()));
            } else m_text = raw;
            m_pos = e + 3;
            m_token = Characters;
            return true;
        } else if (head.startsWith("<?")) {
            const qsizetype e = find(m_pos + 2, "?>");
            if (e < 0) return fail();
            m_pos = e + 2;
        } else {
            return fail(); // "<!" without a comment or CDATA: the package format allows no document type
        }
    }
}

// ---- .xlsx ---------------------------------------------------------------------------------

class Zip {
public:
    ~Zip()
    {
        // The archive was opened for reading, so it is discarded: closed without any attempt to
        // write it back.
        if (m_zip) zip_discard(m_zip);
    }
    bool open(const QString& fileName)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &err);
        return m_zip != nullptr;
    }
    bool has(const QString& name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }
    // An entry's size once inflated; 0 when it is not known.
    qint64 size(const QString& name) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, name.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return 0;
        // The limit of 1 << 40 keeps a huge declared size from turning negative in a qint64. It is
        // used to bound a reservation, not to read by.
        return qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(1) << 40));
    }

    // Reads an entry's XML token by token, streamed: the sheets are read without holding their
    // whole text. The handler answers false to stop early (what was read stands). False when the
    // entry is missing, cannot be read or is not well-formed.
    template <class Handler>
    bool parse(const QString& name, Handler&& handler, QString* error)
    {
        zip_file_t* f = zip_fopen(m_zip, name.toUtf8().constData(), 0);
        // A missing entry returns before error is touched, so callers ask has() first or set the
        // message themselves.
        if (!f) return false;
        bool ok = true;
        {
            // The block ends the parser's life before the entry it reads from is closed.
            XmlPart xml(f);
            while (xml.next())
                if (!handler(xml)) break;
            // A handler that stops early does not set failed(), so stopping counts as success and
            // the markup after that point is never checked.
            ok = !xml.failed();
        }
        zip_fclose(f);
        if (!ok && error) *error = kCorrupt;
        return ok;
    }

private:
    zip_t* m_zip = nullptr;
};

// Joins a relationship target onto the folder of the part that refers to it.
QString partPath(const QString& fromFolder, const QString& target)
{
    // A target with a leading slash counts from the root of the package, whose entry names have no
    // such slash: "/xl/styles.xml" becomes "xl/styles.xml". A relative one joins the folder:
    // "worksheets/sheet1.xml" from "xl" gives "xl/worksheets/sheet1.xml".
    if (target.startsWith(u'/')) return target.mid(1);
    return QDir::cleanPath(fromFolder + u'/' + target);
}

// A name or value against a literal, compared without a call.
template <size_t N>
inline bool is(QByteArrayView v, const char (&literal)[N])
{
    // N counts the literal's closing zero, hence N - 1. The sizes are compared first, so memcmp()
    // never reads past the view.
    return v.size() == qsizetype(N - 1) && std::memcmp(v.data(), literal, N - 1) == 0;
}

QString utf8Text(QByteArrayView v) { return QString::fromUtf8(v.data(), v.size()); }

// An attribute's whole number as QString::toInt reads it: 0 when it is none.
int attributeInt(QByteArrayView v)
{
    bool ok = false;
    const int i = v.trimmed().toInt(&ok);
    return ok ? i : 0;
}

// Goes through the workbook, its relationships, the shared strings, the styles and at last the
// sheet. The order is needed: the relationship id found in the workbook leads to the sheet's path,
// and cells hold just indexes into the strings and the styles.
bool readXlsx(const QString& fileName, SpreadsheetReader& out, QString* error)
{
    Zip zip;
    if (!zip.open(fileName)) {
        if (error) *error = kCorrupt;
        return false;
    }
    // the first sheet of the workbook, and the 1904 date system
    QString firstSheetRel;
    bool date1904 = false;
    if (!zip.parse(
            QStringLiteral("xl/workbook.xml"),
            [&](XmlPart& x) {
                if (!x.isStart()) return true;
                if (is(x.name(), "workbookPr")) {
                    const QByteArrayView v = x.attribute("date1904");
                    date1904 = v == "1" || v == "true";
                } else if (is(x.name(), "sheet") && firstSheetRel.isEmpty()) {
                    // the relationship's id, in the namespace of relationships whatever its prefix
                    for (const XmlPart::Attribute& a : x.attributes())
                        if (is(a.local, "id") && a.qualified.size() > a.local.size() && !a.qualified.startsWith("xmlns:"))
                            firstSheetRel = utf8Text(x.value(a));
                }
                return true;
            },
            error)) {
        // Set here as well, because parse() leaves error alone when the workbook entry does not
        // exist.
        if (error) *error = kCorrupt;
        return false;
    }
    QString sheetPath;
    QString stylesPath = QStringLiteral("xl/styles.xml");
    QString stringsPath = QStringLiteral("xl/sharedStrings.xml");
    // The result is ignored on purpose: without a relationships part the usual paths set above
    // still stand, and the sheet path is settled and checked below.
    zip.parse(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        [&](XmlPart& x) {
            if (!x.isStart() || !is(x.name(), "Relationship")) return true;
            const QString type = utf8Text(x.attribute("Type"));
            const QString target = partPath(QStringLiteral("xl"), utf8Text(x.attribute("Target")));
            if (utf8Text(x.attribute("Id")) == firstSheetRel) sheetPath = target;
            else if (type.endsWith(u"/styles")) stylesPath = target;
            else if (type.endsWith(u"/sharedStrings")) stringsPath = target;
            return true;
        },
        nullptr);
    if (sheetPath.isEmpty()) sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!zip.has(sheetPath)) {
        if (error) *error = kCorrupt;
        return false;
    }

    // shared strings: the text runs of each item, phonetic hints left out
    QVector<QString> strings;
    // The part is optional, as a workbook with inline text or numbers alone needs none. A shared
    // cell then finds no string and stays empty.
    if (zip.has(stringsPath)) {
        const qint64 stringsSize = zip.size(stringsPath);
        QString current;
        bool inItem = false, inText = false;
        int phonetic = 0;
        if (!zip.parse(
                stringsPath,
                [&](XmlPart& x) {
                    if (x.isStart()) {
                        if (is(x.name(), "sst")) {
                            // the count it declares, within what the part can hold ("<si/>" each)
                            const qint64 n = x.attribute("uniqueCount").toLongLong();
                            // The declared count is not taken at its word: a part of 1000 bytes
                            // reserves at most 200 strings. An unknown size of 0 reserves none,
                            // and the list grows as items arrive.
                            if (n > 0) strings.reserve(qsizetype(std::min<qint64>(n, stringsSize / 5)));
                        } else if (is(x.name(), "si")) {
                            inItem = true;
                            current.clear();
                        } else if (is(x.name(), "rPh")) ++phonetic;
                        else if (is(x.name(), "t") && inItem && !phonetic) inText = true;
                    } else if (x.isEnd()) {
                        if (is(x.name(), "si")) {
                            // An item without text is added too, since cells find their string by
                            // position and a gap would shift the ones after it.
                            strings.append(current);
                            inItem = false;
                        } else if (is(x.name(), "rPh")) --phonetic;
                        else if (is(x.name(), "t")) inText = false;
                    } else if (inText) current += utf8Text(x.text());
                    return true;
                },
                error))
            return false;
    }

    // styles: which cell formats show dates
    QHash<int, QString> customFormats;
    QVector<DateKind> xfKinds;
    if (zip.has(stylesPath)) {
        bool inXfs = false;
        // Format ids are collected first and turned into kinds after the parse, so a number format
        // may be defined before or after the cell format that uses it.
        QVector<int> xfFormats;
        if (!zip.parse(
                stylesPath,
                [&](XmlPart& x) {
                    if (x.isStart()) {
                        if (is(x.name(), "numFmt"))
                            customFormats.insert(attributeInt(x.attribute("numFmtId")), utf8Text(x.attribute("formatCode")));
                        else if (is(x.name(), "cellXfs")) inXfs = true;
                        else if (is(x.name(), "xf") && inXfs) xfFormats.append(attributeInt(x.attribute("numFmtId")));
                    } else if (x.isEnd() && is(x.name(), "cellXfs")) inXfs = false;
                    return true;
                },
                error))
            return false;
        // Keeps the order of cellXfs, so xfKinds can be indexed by a cell's style. A format the
        // workbook defines takes precedence over the built-in meaning of the same id.
        for (int id : xfFormats)
            xfKinds.append(customFormats.contains(id) ? customDateKind(customFormats.value(id)) : builtinDateKind(id));
    }

    // the sheet
    int row = 0, column = 0, nextRow = 1, nextColumn = 1;
    enum class CellType { Number, Shared, Inline, Text, Boolean } type = CellType::Number;
    int style = 0;
    QByteArray value; // the cell's characters as UTF-8; keeps its buffer from cell to cell
    // These flags choose the characters that count: those of v, and those of t inside is. The text
    // of a formula's f element sets neither, so a formula cell shows its stored result.
    bool inValue = false, inInline = false, inInlineText = false;
    int phonetic = 0;
    bool stop = false;
    const bool ok = zip.parse(
        sheetPath,
        [&](XmlPart& x) {
            if (x.isStart()) {
                const QByteArrayView n = x.name();
                if (is(n, "c")) {
                    // s and t are kept as raw views while ref goes through value(), which may use
                    // the shared scratch string. Decoding a second one could overwrite the first
                    // before parseRef() has read it.
                    QByteArrayView ref, t, s;
                    for (const XmlPart::Attribute& a : x.attributes()) {
                        if (is(a.qualified, "r")) ref = x.value(a);
                        else if (is(a.qualified, "t")) t = a.raw;
                        else if (is(a.qualified, "s")) s = a.raw;
                    }
                    int r = 0, c = 0;
                    // A good reference sets the row too, even against the enclosing row element.
                    // Without one the cell stays in the current row and takes the next free
                    // column, so after C5 a bare cell lands in D5.
                    if (parseRef(ref, r, c)) {
                        column = c;
                        row = r;
                    } else column = nextColumn;
                    nextColumn = column + 1;
                    type = t.isEmpty() || is(t, "n") ? CellType::Number
                           : is(t, "s")              ? CellType::Shared
                           : is(t, "inlineStr")      ? CellType::Inline
                           : is(t, "b")              ? CellType::Boolean
                                                   : CellType::Text; // str, e
                    // A cell without a style uses entry 0 of cellXfs, not "no format".
                    style = s.isEmpty() ? 0 : attributeInt(s);
                    value.resize(0);
                } else if (is(n, "v")) inValue = true;
                else if (is(n, "row")) {
                    const int r = attributeInt(x.attribute("r"));
                    row = r > 0 ? r : nextRow;
                    nextRow = row + 1;
                    nextColumn = 1;
                    // Ends the parse at the first row beyond the limit. Rows read before it stay
                    // in the grid and the file still counts as read.
                    if (row > SpreadsheetReader::MaxRows) {
                        stop = true;
                        return false; // the rest is never kept
                    }
                } else if (is(n, "is")) inInline = true;
                else if (is(n, "rPh")) ++phonetic;
                else if (is(n, "t") && inInline && !phonetic) inInlineText = true;
            } else if (x.isEnd()) {
                const QByteArrayView n = x.name();
                if (is(n, "v")) inValue = false;
                else if (is(n, "c")) {
                    type = std::exchange(type, CellType::Number);
                    // Checked before the text is built, so cells to the right of the limit cost no
                    // conversion.
                    if (row > SpreadsheetReader::MaxRows || column > SpreadsheetReader::MaxColumns) return true;
                    QString text;
                    switch (type) {
                    case CellType::Shared: {
                        bool isNumber = false;
                        const qint64 i = value.trimmed().toLongLong(&isNumber);
                        // An index that is no number, is negative or lies past the list leaves the
                        // text empty, and the cell is then not stored.
                        if (isNumber && i >= 0 && i < strings.size()) text = strings.at(i);
                        break;
                    }
                    case CellType::Inline:
                    case CellType::Text: text = utf8Text(value); break;
                    case CellType::Boolean: text = value.trimmed() == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
                    case CellType::Number: {
                        if (value.isEmpty()) break;
                        // The bounds check covers a workbook without styles, where xfKinds is
                        // empty, and a style number past its end; such cells are shown as plain
                        // numbers.
                        const DateKind k = style >= 0 && style < xfKinds.size() ? xfKinds.at(style) : DateKind::None;
                        // Skips the double for the common case: "12.5" is kept as written, while
                        // "12.50" or "1.25E1" goes on to numberText() and comes out as 12.5 too.
                        if (k == DateKind::None && isPlainNumber(value)) {
                            text = QString::fromLatin1(value); // already its shortest form
                            break;
                        }
                        bool isNumber = false;
                        const double d = value.trimmed().toDouble(&isNumber);
                        // A value that does not parse is kept as written and not lost. A date
                        // format changes only values that are numbers: 45292 becomes 2024-01-01
                        // under a date style.
                        if (!isNumber) text = utf8Text(value);
                        else text = k == DateKind::None ? SpreadsheetReader::numberText(d) : serialDateText(d, k, date1904);
                        break;
                    }
                    }
                    // Empty texts are not stored, so cells that carry formatting alone do not make
                    // the grid longer or wider.
                    if (!text.isEmpty()) out.setCell(row, column, text);
                } else if (is(n, "t")) inInlineText = false;
                else if (is(n, "rPh")) --phonetic;
                else if (is(n, "is")) inInline = false;
            } else if (inValue || inInlineText) {
                // Appended and not assigned: a comment or CDATA section inside an element splits
                // its text into several tokens, and rich inline text has several t elements.
                const QByteArrayView t = x.text();
                value.append(t.data(), t.size());
            }
            return true;
        },
        error);
    return ok || stop;
}

// ---- .xls ----------------------------------------------------------------------------------

bool readXls(const QString& fileName, SpreadsheetReader& out, QString* error)
{
    const void* h = nullptr;
    int rc = freexl_open(QFile::encodeName(fileName).constData(), &h);
    if (rc != FREEXL_OK) {
        // A failed open may still leave a handle, which has to be released here because the guard
        // below is not yet in place.
        if (h) freexl_close(h);
        if (error) *error = rc == FREEXL_FILE_NOT_FOUND ? cantOpen(fileName) : kCorrupt;
        return false;
    }
    // Closes the workbook on each way out from here on. The cell texts point into memory of the
    // handle, so they are copied into a QString before it closes.
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{h};
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The sheet must be selected first, because the dimensions and the cell values are those of
    // the active sheet.
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK || freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK) {
        if (error) *error = kCorrupt;
        return false;
    }
    rows = std::min<unsigned int>(rows, SpreadsheetReader::MaxRows);
    columns = std::min<unsigned short>(columns, SpreadsheetReader::MaxColumns);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            // One unreadable cell is left blank and does not fail the whole file.
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = SpreadsheetReader::numberText(v.value.double_value); break;
            // Dates and times arrive from freexl as text already formatted, so they share the
            // branch of the strings and need no serial conversion here.
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value) text = QString::fromUtf8(v.value.text_value);
                break;
            default: break;
            }
            // freexl counts rows and columns from 0, the grid from 1.
            if (!text.isEmpty()) out.setCell(int(r) + 1, int(c) + 1, text);
        }
    }
    return true;
}

// ---- .csv ----------------------------------------------------------------------------------

QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    // Stateless makes a sequence cut off at the end of the file an error at once, where the
    // default would hold it back for a next call. A strict pass matters, because its failure is
    // what sends the text on to GB18030, which includes GBK.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    // spreadsheets of Chinese Windows save text files in GBK
    QStringDecoder gbk("GB18030");
    if (gbk.isValid()) return gbk(bytes);
    // Without that converter the UTF-8 reading is returned, with replacement characters where
    // bytes did not fit.
    return text;
}

// Goes through the text once, character by character. Quoted fields may hold commas and line
// breaks, and a doubled quote stands for one: "a ""b"" c" gives a "b" c. A quote that is not the
// first character of its field is ordinary text, as in 5" pipe.
bool readCsv(const QString& fileName, SpreadsheetReader& out, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = cantOpen(fileName);
        return false;
    }
    const QString text = decodeText(f.readAll());
    int row = 1, column = 1;
    QString field;
    // wasQuoted remembers that the field has already had its quoted part. field.isEmpty() alone
    // could not tell, since "" leaves the field empty and a later quote would open it again.
    bool quoted = false, wasQuoted = false;
    auto endField = [&] {
        // An empty field is not stored but still advances the column: a,,c fills columns 1 and 3.
        if (!field.isEmpty() && row <= SpreadsheetReader::MaxRows && column <= SpreadsheetReader::MaxColumns)
            out.setCell(row, column, field);
        field.clear();
        wasQuoted = false;
        ++column;
    };
    for (qsizetype i = 0; i < text.size() && row <= SpreadsheetReader::MaxRows; ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else quoted = false;
            } else field += ch;
        } else if (ch == u'"' && field.isEmpty() && !wasQuoted) quoted = wasQuoted = true;
        else if (ch == u',') endField();
        else if (ch == u'\r' || ch == u'\n') {
            // Takes "\r\n" as one line end; counted twice, it would put a blank row after each
            // line.
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            endField();
            ++row;
            column = 1;
        } else field += ch;
    }
    // The last line may lack a line end, and a quote left open runs to the end of the text; either
    // way what was gathered is stored here.
    if (!field.isEmpty()) endField();
    return true;
}

enum class Kind { Xlsx, Xls, Csv, Unknown };

// The first bytes decide before the extension does, so an .xlsx renamed to .xls is still read as
// one. A file that cannot be opened gives an empty head and falls to its extension, and the chosen
// reader then reports the failure.
Kind kindOf(const QString& fileName)
{
    QFile f(fileName);
    QByteArray head;
    if (f.open(QIODevice::ReadOnly)) head = f.read(8);
    if (head.startsWith("PK\x03\x04")) return Kind::Xlsx;
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return Kind::Xls;
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"csv" || ext == u"txt") return Kind::Csv;
    if (ext == u"xls") return Kind::Xls; // freexl tells what it is not
    return Kind::Unknown;
}

} // namespace

QString SpreadsheetReader::numberText(double value)
{
    // Infinity and NaN have no cell text, and the conversion to qint64 below would be undefined
    // for them.
    if (!std::isfinite(value)) return QString();
    // 15 significant digits, as the spreadsheet shows them, then the shortest plain form
    const double shown = QString::number(value, 'g', 15).toDouble();
    // Below 9.0e15, which is under 2^53, whole numbers are exact in a double and fit a qint64.
    // This way also turns -0 into "0". Larger ones are written out in digits below, without an
    // exponent.
    if (shown == std::floor(shown) && std::fabs(shown) < 9.0e15) return QString::number(qint64(shown));
    QString s = QString::number(shown, 'f', QLocale::FloatingPointShortest);
    return s;
}

void SpreadsheetReader::setCell(int row, int column, const QString& text)
{
    // Silently ignores a position outside the limits, so m_rows cannot grow beyond MaxRows.
    if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns) return;
    // Rows skipped over become empty lists, and a row is just as long as its last filled cell
    // needs. cell() hides both by returning an empty string.
    if (m_rows.size() < row) m_rows.resize(row);
    QVector<QString>& r = m_rows[row - 1];
    if (r.isEmpty()) r.reserve(std::max(m_columns, column)); // rows tend to be as wide as the last
    if (r.size() < column) r.resize(column);
    r[column - 1] = text;
    m_columns = std::max(m_columns, column);
}

QString SpreadsheetReader::cell(int row, int column) const
{
    if (row < 1 || column < 1 || row > m_rows.size()) return QString();
    const QVector<QString>& r = m_rows.at(row - 1);
    // The row may be shorter than the sheet is wide, so the column is checked against the row
    // itself and not against m_columns.
    return column <= r.size() ? r.at(column - 1) : QString();
}

void SpreadsheetReader::close()
{
    m_rows.clear();
    // Gives the memory of a large sheet back at once, without waiting for the reader to be
    // destroyed.
    m_rows.squeeze();
    m_columns = 0;
    m_open = false;
}

bool SpreadsheetReader::open(const QString& fileName, QString* error)
{
    // Cleared before anything is checked, so cells of the previous file cannot show through when
    // this one fails.
    close();
    if (!QFileInfo(fileName).isFile()) {
        if (error) *error = cantOpen(fileName);
        return false;
    }
    bool ok = false;
    switch (kindOf(fileName)) {
    case Kind::Xlsx: ok = readXlsx(fileName, *this, error); break;
    case Kind::Xls: ok = readXls(fileName, *this, error); break;
    case Kind::Csv: ok = readCsv(fileName, *this, error); break;
    case Kind::Unknown:
        if (error) *error = kCorrupt;
        break;
    }
    if (!ok) {
        // A reader may have stored part of the sheet before it failed; the rows are dropped so
        // that no half-read file is used.
        close();
        return false;
    }
    m_open = true;
    return true;
}

// ---- export --------------------------------------------------------------------------------

namespace {
SpreadsheetOpener& openerHook()
{
    // Created at the first call, so it can be used whatever the order in which other static
    // objects are set up. Empty until an opener is set.
    static SpreadsheetOpener o;
    return o;
}
} // namespace

SpreadsheetOpener setSpreadsheetOpener(SpreadsheetOpener opener)
{
    // The old opener is copied out before it is replaced and goes back to the caller, who can put
    // it back later.
    SpreadsheetOpener previous = openerHook();
    openerHook() = std::move(opener);
    return previous;
}

// Writes the titles to the first row and the data below it, opens the file and returns its path.
// Throws Exception when the temporary file or the workbook cannot be written.
QString ShowInSpreadsheet(const QStringList& titles, const QList<QStringList>& rows)
{
    // a name of our own in the temporary folder; the file stays for the program the user opens
    QTemporaryFile probe(QDir::temp().filePath(QStringLiteral("tavrix-XXXXXX.xlsx")));
    // Without this the file would be deleted when probe goes out of scope, while the spreadsheet
    // program may still be loading it.
    probe.setAutoRemove(false);
    if (!probe.open()) throw Exception(QStringLiteral("无法写入临时文件"));
    const QString fileName = probe.fileName();
    // Creating the file reserved a unique name. It is closed before the workbook library writes to
    // the same path by name.
    probe.close();

    lxw_workbook* wb = workbook_new(QFile::encodeName(fileName).constData());
    if (!wb) throw Exception(QStringLiteral("无法写入文件“%1”").arg(QDir::toNativeSeparators(fileName)));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    auto put = [&](int r, int c, const QString& text) {
        // Cells are written as strings whatever they look like, so a code such as 007 keeps its
        // zeros and a text starting with "=" does not become a formula.
        if (!text.isEmpty()) worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), nullptr);
    };
    for (int c = 0; c < titles.size(); ++c) put(0, c, titles.at(c));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) put(r + 1, c, rows.at(r).at(c));
    // The file is written at this point, so this is where a full disk or a locked file shows. The
    // call also releases wb, and neither wb nor ws may be used after it.
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw Exception(QStringLiteral("无法写入文件“%1”").arg(QDir::toNativeSeparators(fileName)));

    // An opener set by the program takes the place of the desktop's default program for the file.
    if (openerHook()) openerHook()(fileName);
    else QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    return fileName;
}

} // namespace tp
