#include "SpreadsheetReader.h"

#include "protocol/Exception.h"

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
#include <QXmlStreamReader>

#include <cmath>
#include <freexl.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace tp {

const QString SpreadsheetReader::FileFilter = QStringLiteral("*.xls;*.xlsx;*.csv|*.xls;*.xlsx;*.csv");

namespace {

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
    return DateKind::None;
}

// A custom format shows a date when it has y, d or m outside quotes, escapes and brackets
// ([Red], [$-804]); a time when it has h or s. "m" next to h or s is minutes.
DateKind customDateKind(const QString& code)
{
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
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inner.isEmpty() && (inner.at(0) == u'h' || inner.at(0) == u'm' || inner.at(0) == u's') &&
                inner.count(inner.at(0)) == inner.size())
                time = true;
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

QString serialDateText(double serial, DateKind kind, bool date1904)
{
    // serial 60 is the spreadsheet's 1900-02-29, which did not exist; 61 on are one day late
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 31);
    double whole = std::floor(serial);
    qint64 days = qint64(whole);
    if (!date1904 && days >= 60) --days; // 60 itself is shown as the last day of February
    qint64 ms = qint64(std::llround((serial - whole) * 86400000.0));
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
bool isPlainNumber(const QString& v)
{
    const int n = int(v.size());
    int i = 0, digits = 0;
    if (i < n && v.at(i) == u'-') ++i;
    const int first = i;
    while (i < n && v.at(i).isDigit() && v.at(i).unicode() < 128) ++i, ++digits;
    const int whole = i - first;
    if (whole == 0 || (whole > 1 && v.at(first) == u'0')) return false;
    if (i < n && v.at(i) == u'.') {
        ++i;
        const int fracStart = i;
        while (i < n && v.at(i).isDigit() && v.at(i).unicode() < 128) ++i, ++digits;
        if (i == fracStart || v.at(i - 1) == u'0') return false;
    }
    if (i != n || digits > 15) return false;
    return !(v == u"-0");
}

// ---- column letters ------------------------------------------------------------------------

// "B12" -> row 12, column 2. False when it is no cell reference.
bool parseRef(QStringView ref, int& row, int& column)
{
    int i = 0, c = 0, r = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (c > 16384) return false;
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (!ref.at(i).isDigit()) return false;
        r = r * 10 + (ref.at(i).unicode() - '0');
        if (r > 1048576) return false;
    }
    row = r;
    column = c;
    return r > 0;
}

// ---- .xlsx ---------------------------------------------------------------------------------

class Zip {
public:
    ~Zip()
    {
        if (m_zip) zip_discard(m_zip);
    }
    bool open(const QString& fileName)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &err);
        return m_zip != nullptr;
    }
    bool has(const QString& name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }

    // Streams an entry into the XML reader chunk by chunk: the sheets are read without holding
    // their whole text. False when the entry is missing or cannot be read.
    template <class Handler>
    bool parse(const QString& name, Handler&& handler, QString* error)
    {
        zip_file_t* f = zip_fopen(m_zip, name.toUtf8().constData(), 0);
        if (!f) return false;
        QXmlStreamReader xml;
        QByteArray buf(1 << 16, Qt::Uninitialized);
        bool ok = true, done = false;
        while (!done) {
            const zip_int64_t n = zip_fread(f, buf.data(), zip_uint64_t(buf.size()));
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) done = true;
            else xml.addData(QByteArray(buf.constData(), int(n)));
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.hasError()) break;
                handler(xml);
            }
            if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                ok = false;
                break;
            }
            if (done && xml.hasError()) ok = false; // the document ended early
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
    if (target.startsWith(u'/')) return target.mid(1);
    return QDir::cleanPath(fromFolder + u'/' + target);
}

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
            [&](QXmlStreamReader& x) {
                if (!x.isStartElement()) return;
                const QXmlStreamAttributes attrs = x.attributes();
                if (x.name() == u"workbookPr") {
                    const auto v = attrs.value(QLatin1String("date1904"));
                    date1904 = v == u"1" || v == u"true";
                } else if (x.name() == u"sheet" && firstSheetRel.isEmpty()) {
                    for (const QXmlStreamAttribute& a : attrs)
                        if (a.name() == u"id" && !a.namespaceUri().isEmpty()) firstSheetRel = a.value().toString();
                    if (firstSheetRel.isEmpty()) firstSheetRel = attrs.value(QLatin1String("r:id")).toString();
                }
            },
            error)) {
        if (error) *error = kCorrupt;
        return false;
    }
    QString sheetPath;
    QString stylesPath = QStringLiteral("xl/styles.xml");
    QString stringsPath = QStringLiteral("xl/sharedStrings.xml");
    zip.parse(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        [&](QXmlStreamReader& x) {
            if (!x.isStartElement() || x.name() != u"Relationship") return;
            const QXmlStreamAttributes attrs = x.attributes();
            const QString type = attrs.value(QLatin1String("Type")).toString();
            const QString target = partPath(QStringLiteral("xl"), attrs.value(QLatin1String("Target")).toString());
            if (attrs.value(QLatin1String("Id")) == firstSheetRel) sheetPath = target;
            else if (type.endsWith(u"/styles")) stylesPath = target;
            else if (type.endsWith(u"/sharedStrings")) stringsPath = target;
        },
        nullptr);
    if (sheetPath.isEmpty()) sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!zip.has(sheetPath)) {
        if (error) *error = kCorrupt;
        return false;
    }

    // shared strings: the text runs of each item, phonetic hints left out
    QVector<QString> strings;
    if (zip.has(stringsPath)) {
        QString current;
        bool inItem = false, inText = false;
        int phonetic = 0;
        if (!zip.parse(
                stringsPath,
                [&](QXmlStreamReader& x) {
                    if (x.isStartElement()) {
                        if (x.name() == u"si") {
                            inItem = true;
                            current.clear();
                        } else if (x.name() == u"rPh") ++phonetic;
                        else if (x.name() == u"t" && inItem && !phonetic) inText = true;
                    } else if (x.isEndElement()) {
                        if (x.name() == u"si") {
                            strings.append(current);
                            inItem = false;
                        } else if (x.name() == u"rPh") --phonetic;
                        else if (x.name() == u"t") inText = false;
                    } else if (x.isCharacters() && inText) current += x.text();
                },
                error))
            return false;
    }

    // styles: which cell formats show dates
    QHash<int, QString> customFormats;
    QVector<DateKind> xfKinds;
    if (zip.has(stylesPath)) {
        bool inXfs = false;
        QVector<int> xfFormats;
        if (!zip.parse(
                stylesPath,
                [&](QXmlStreamReader& x) {
                    if (x.isStartElement()) {
                        const QXmlStreamAttributes attrs = x.attributes();
                        if (x.name() == u"numFmt")
                            customFormats.insert(attrs.value(QLatin1String("numFmtId")).toInt(),
                                                 attrs.value(QLatin1String("formatCode")).toString());
                        else if (x.name() == u"cellXfs") inXfs = true;
                        else if (x.name() == u"xf" && inXfs) xfFormats.append(attrs.value(QLatin1String("numFmtId")).toInt());
                    } else if (x.isEndElement() && x.name() == u"cellXfs") inXfs = false;
                },
                error))
            return false;
        for (int id : xfFormats)
            xfKinds.append(customFormats.contains(id) ? customDateKind(customFormats.value(id)) : builtinDateKind(id));
    }

    // the sheet
    int row = 0, column = 0, nextRow = 1, nextColumn = 1;
    enum class CellType { Number, Shared, Inline, Text, Boolean } type = CellType::Number;
    qint64 sharedIndex = -1; // a shared string's index, read without making a text of it
    int style = 0;
    QString value;
    bool inValue = false, inInline = false, inInlineText = false;
    int phonetic = 0;
    bool stop = false;
    const bool ok = zip.parse(
        sheetPath,
        [&](QXmlStreamReader& x) {
            if (stop) return;
            if (x.isStartElement()) {
                const auto n = x.name();
                if (n == u"row") {
                    const QXmlStreamAttributes attrs = x.attributes();
                    const int r = attrs.value(QLatin1String("r")).toInt();
                    row = r > 0 ? r : nextRow;
                    nextRow = row + 1;
                    nextColumn = 1;
                    if (row > SpreadsheetReader::MaxRows) stop = true;
                } else if (n == u"c") {
                    const QXmlStreamAttributes attrs = x.attributes();
                    int r = 0, c = 0;
                    if (parseRef(attrs.value(QLatin1String("r")), r, c)) {
                        column = c;
                        if (r != row) row = r;
                    } else column = nextColumn;
                    nextColumn = column + 1;
                    const QStringView t = attrs.value(QLatin1String("t"));
                    type = t.isEmpty() || t == u"n" ? CellType::Number
                           : t == u"s"              ? CellType::Shared
                           : t == u"inlineStr"      ? CellType::Inline
                           : t == u"b"              ? CellType::Boolean
                                                    : CellType::Text; // str, e
                    style = attrs.value(QLatin1String("s")).toInt();
                    value.resize(0); // keeps its buffer: most values are copied out or dropped
                    sharedIndex = -1;
                } else if (n == u"v") inValue = true;
                else if (n == u"is") inInline = true;
                else if (n == u"rPh") ++phonetic;
                else if (n == u"t" && inInline && !phonetic) inInlineText = true;
            } else if (x.isEndElement()) {
                const auto n = x.name();
                if (n == u"v") inValue = false;
                else if (n == u"t") inInlineText = false;
                else if (n == u"rPh") --phonetic;
                else if (n == u"is") inInline = false;
                else if (n == u"c") {
                    if (row > SpreadsheetReader::MaxRows || column > SpreadsheetReader::MaxColumns) return;
                    QString text;
                    switch (type) {
                    case CellType::Shared:
                        if (sharedIndex >= 0 && sharedIndex < strings.size()) text = strings.at(sharedIndex);
                        break;
                    case CellType::Inline:
                    case CellType::Text: text = QString(value.constData(), value.size()); break;
                    case CellType::Boolean:
                        text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                        break;
                    case CellType::Number: {
                        if (value.isEmpty()) break;
                        const DateKind k = style >= 0 && style < xfKinds.size() ? xfKinds.at(style) : DateKind::None;
                        if (k == DateKind::None && isPlainNumber(value)) {
                            text = QString(value.constData(), value.size()); // already its shortest form
                            break;
                        }
                        bool isNumber = false;
                        const double d = value.trimmed().toDouble(&isNumber);
                        if (!isNumber) text = value;
                        else text = k == DateKind::None ? SpreadsheetReader::numberText(d) : serialDateText(d, k, date1904);
                        break;
                    }
                    }
                    if (!text.isEmpty()) out.setCell(row, column, text);
                    type = CellType::Number;
                }
            } else if (x.isCharacters()) {
                if (inValue && type == CellType::Shared) {
                    const QStringView t = x.text().trimmed();
                    bool isNumber = false;
                    const qint64 i = t.toLongLong(&isNumber);
                    sharedIndex = isNumber && !t.isEmpty() ? i : -1;
                } else if (inValue || inInlineText) value += x.text();
            }
        },
        error);
    if (!ok && !stop) return false;
    return true;
}

// ---- .xls ----------------------------------------------------------------------------------

bool readXls(const QString& fileName, SpreadsheetReader& out, QString* error)
{
    const void* h = nullptr;
    int rc = freexl_open(QFile::encodeName(fileName).constData(), &h);
    if (rc != FREEXL_OK) {
        if (h) freexl_close(h);
        if (error) *error = rc == FREEXL_FILE_NOT_FOUND ? cantOpen(fileName) : kCorrupt;
        return false;
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{h};
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK || freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK) {
        if (error) *error = kCorrupt;
        return false;
    }
    rows = std::min<unsigned int>(rows, SpreadsheetReader::MaxRows);
    columns = std::min<unsigned short>(columns, SpreadsheetReader::MaxColumns);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = SpreadsheetReader::numberText(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value) text = QString::fromUtf8(v.value.text_value);
                break;
            default: break;
            }
            if (!text.isEmpty()) out.setCell(int(r) + 1, int(c) + 1, text);
        }
    }
    return true;
}

// ---- .csv ----------------------------------------------------------------------------------

QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    // spreadsheets of Chinese Windows save text files in GBK
    QStringDecoder gbk("GB18030");
    if (gbk.isValid()) return gbk(bytes);
    return text;
}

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
    bool quoted = false, wasQuoted = false;
    auto endField = [&] {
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
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            endField();
            ++row;
            column = 1;
        } else field += ch;
    }
    if (!field.isEmpty()) endField();
    return true;
}

enum class Kind { Xlsx, Xls, Csv, Unknown };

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
    if (!std::isfinite(value)) return QString();
    // 15 significant digits, as the spreadsheet shows them, then the shortest plain form
    const double shown = QString::number(value, 'g', 15).toDouble();
    if (shown == std::floor(shown) && std::fabs(shown) < 9.0e15) return QString::number(qint64(shown));
    QString s = QString::number(shown, 'f', QLocale::FloatingPointShortest);
    return s;
}

void SpreadsheetReader::setCell(int row, int column, const QString& text)
{
    if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns) return;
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
    return column <= r.size() ? r.at(column - 1) : QString();
}

void SpreadsheetReader::close()
{
    m_rows.clear();
    m_rows.squeeze();
    m_columns = 0;
    m_open = false;
}

bool SpreadsheetReader::open(const QString& fileName, QString* error)
{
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
    static SpreadsheetOpener o;
    return o;
}
} // namespace

SpreadsheetOpener setSpreadsheetOpener(SpreadsheetOpener opener)
{
    SpreadsheetOpener previous = openerHook();
    openerHook() = std::move(opener);
    return previous;
}

QString ShowInSpreadsheet(const QStringList& titles, const QList<QStringList>& rows)
{
    // a name of our own in the temporary folder; the file stays for the program the user opens
    QTemporaryFile probe(QDir::temp().filePath(QStringLiteral("tavrix-XXXXXX.xlsx")));
    probe.setAutoRemove(false);
    if (!probe.open()) throw Exception(QStringLiteral("无法写入临时文件"));
    const QString fileName = probe.fileName();
    probe.close();

    lxw_workbook* wb = workbook_new(QFile::encodeName(fileName).constData());
    if (!wb) throw Exception(QStringLiteral("无法写入文件“%1”").arg(QDir::toNativeSeparators(fileName)));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    auto put = [&](int r, int c, const QString& text) {
        if (!text.isEmpty()) worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), nullptr);
    };
    for (int c = 0; c < titles.size(); ++c) put(0, c, titles.at(c));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) put(r + 1, c, rows.at(r).at(c));
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw Exception(QStringLiteral("无法写入文件“%1”").arg(QDir::toNativeSeparators(fileName)));

    if (openerHook()) openerHook()(fileName);
    else QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    return fileName;
}

} // namespace tp
