/*
 * Finds the uncompressed character maps in a finished PDF, replaces radicals and strokes in them
 * by ideographs and splices the new streams in. mendPdfText drives it: each map is matched to its
 * font's family, split into tokens, read into code and text pairs, corrected through textCharFor
 * and written out again. Because streams change length, the cross-reference offsets are recomputed
 * last. A layout the parser does not know leaves that map, or the whole PDF, as it was. Font
 * lookups stay in static caches for the life of the process.
 */
#include "PdfText.h"
#include "ReportRenderer.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>

namespace tp::report {

namespace {

// Radical and stroke blocks whose glyphs the CJK fonts share with ideographs.
bool pdfTextIsRadicalOrStroke(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x31C0 && c <= 0x31EF);
}

// The ideograph of each glyph of a family that also draws a radical or stroke: the lowest code
// point of the unified blocks drawn with that glyph.
QHash<quint32, char32_t> pdfTextSharedGlyphs(const QRawFont& font)
{
    QHash<quint32, char32_t> m;
    if (!font.isValid()) return m;
    // The main block goes first and the first ideograph to claim a glyph keeps it, so a main-block
    // character wins over an Extension A one even though Extension A has the lower code points.
    for (const auto& [from, to] : {std::pair<char32_t, char32_t>{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}}) {
        QString chars;
        for (char32_t c = from; c <= to; ++c) chars.append(QChar(char16_t(c)));
        QList<quint32> glyphs(chars.size());
        int n = int(glyphs.size());
        if (!font.glyphIndexesForChars(chars.constData(), int(chars.size()), glyphs.data(), &n)) continue;
        for (int i = 0; i < n && i < chars.size(); ++i)
            if (glyphs[i] != 0 && !m.contains(glyphs[i])) m.insert(glyphs[i], char32_t(chars[i].unicode()));
    }
    // only the glyphs a radical or stroke shares are ever asked for
    QHash<quint32, char32_t> shared;
    for (char32_t c = 0x2E80; c <= 0x31EF; ++c) {
        if (!pdfTextIsRadicalOrStroke(c)) continue;
        const QChar ch{char16_t(c)};
        quint32 g = 0;
        int one = 1;
        if (font.glyphIndexesForChars(&ch, 1, &g, &one) && g != 0 && m.contains(g)) shared.insert(g, m.value(g));
    }
    return shared;
}

char32_t pdfTextIdeographByFont(char32_t c, const QString& family)
{
    struct Face {
        QRawFont font;
        QHash<quint32, char32_t> shared;
    };
    // Building a table looks up some 27,500 characters, so each family is done once and kept, an
    // invalid font included.
    static QHash<QString, Face> faces;
    auto it = faces.find(family);
    if (it == faces.end()) {
        Face f;
        f.font = QRawFont::fromFont(QFont(family));
        f.shared = pdfTextSharedGlyphs(f.font);
        it = faces.insert(family, f);
    }
    if (!it->font.isValid()) return c;
    const QChar ch{char16_t(c)};
    quint32 g = 0;
    int one = 1;
    if (!it->font.glyphIndexesForChars(&ch, 1, &g, &one) || g == 0) return c;
    return it->shared.value(g, c);
}

// The installed family a PDF font names ("NotoSansCJKjp-Regular": "Noto Sans CJK JP"); the
// printed CJK family when none matches.
QString pdfTextFamilyOf(const QByteArray& baseFont)
{
    // Only the part before the first hyphen counts, lowercased; family names lose their spaces
    // below before comparing, so "Noto Sans CJK JP" meets "notosanscjkjp".
    const QString wanted = QString::fromLatin1(baseFont.left(baseFont.indexOf('-') < 0 ? baseFont.size() : baseFont.indexOf('-')))
                               .toLower();
    static QHash<QString, QString> known;
    if (const auto it = known.constFind(wanted); it != known.constEnd()) return *it;
    QString found = defaultFontFamily();
    for (const QString& f : QFontDatabase::families())
        if (QString(f).remove(u' ').toLower() == wanted) {
            found = f;
            break;
        }
    known.insert(wanted, found);
    return found;
}

// ---- the character maps (ToUnicode CMaps) as Qt's writer writes them

struct PdfTextToken {
    enum Kind { Hex, Open, Close, Word } kind;
    QByteArray text;
};

// Splits a map body into hex strings without their angle brackets, array brackets and words. An
// unclosed "<" yields an empty list, which pdfTextMendBody treats as nothing to change.
QList<PdfTextToken> pdfTextTokens(const QByteArray& s)
{
    QList<PdfTextToken> out;
    int i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '<') {
            const int end = s.indexOf('>', i);
            if (end < 0) return {};
            out.append(PdfTextToken{PdfTextToken::Hex, s.mid(i + 1, end - i - 1).trimmed()});
            i = end + 1;
        } else if (c == '[' || c == ']') {
            out.append(PdfTextToken{c == '[' ? PdfTextToken::Open : PdfTextToken::Close, {}});
            ++i;
        } else if (QChar::isSpace(uchar(c))) {
            ++i;
        } else {
            int end = i;
            while (end < s.size() && !QChar::isSpace(uchar(s[end])) && s[end] != '<' && s[end] != '[' && s[end] != ']') ++end;
            out.append(PdfTextToken{PdfTextToken::Word, s.mid(i, end - i)});
            i = end;
        }
    }
    return out;
}

// Four hex digits make one UTF-16 unit: "624B" is 手, and eight digits can hold a surrogate pair.
QString pdfTextFromHex(const QByteArray& hex)
{
    QString s;
    for (int i = 0; i + 4 <= hex.size(); i += 4) s.append(QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16))));
    return s;
}

QByteArray pdfTextToHex(const QString& s)
{
    QByteArray out;
    for (QChar c : s) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

// The map's body (between "endcodespacerange" and "endcmap") mended; empty when nothing changes
// or the body holds something not understood.
QByteArray pdfTextMendBody(const QByteArray& body, const QString& family, bool* changed)
{
    *changed = false;
    const QList<PdfTextToken> t = pdfTextTokens(body);
    QMap<uint, QString> map; // code -> text
    // Width of the source codes as last read, so that the rewritten codes are padded alike: code 3
    // in a four-digit map goes out as <0003>.
    int codeDigits = 4;
    int i = 0;
    auto hexAt = [&](int k) { return k < t.size() && t[k].kind == PdfTextToken::Hex; };
    while (i < t.size()) {
        if (t[i].kind != PdfTextToken::Word) return {};
        if (t[i].text == "beginbfchar") {
            ++i;
            while (i < t.size() && !(t[i].kind == PdfTextToken::Word && t[i].text == "endbfchar")) {
                if (!hexAt(i) || !hexAt(i + 1)) return {};
                codeDigits = int(t[i].text.size());
                map.insert(t[i].text.toUInt(nullptr, 16), pdfTextFromHex(t[i + 1].text));
                i += 2;
            }
            ++i;
        } else if (t[i].text == "beginbfrange") {
            ++i;
            while (i < t.size() && !(t[i].kind == PdfTextToken::Word && t[i].text == "endbfrange")) {
                if (!hexAt(i) || !hexAt(i + 1)) return {};
                codeDigits = int(t[i].text.size());
                const uint lo = t[i].text.toUInt(nullptr, 16), hi = t[i + 1].text.toUInt(nullptr, 16);
                i += 2;
                // Reversed ranges and ranges of more than 65,536 codes are refused before the
                // loops below expand them one code at a time.
                if (hi < lo || hi - lo > 0xFFFF) return {};
                if (hexAt(i)) {
                    QString text = pdfTextFromHex(t[i].text);
                    if (text.isEmpty()) return {};
                    // One text for the whole range: its last UTF-16 unit goes up by one per code,
                    // so <0003> <0005> <0041> maps 3, 4 and 5 to A, B and C.
                    for (uint code = lo; code <= hi; ++code) {
                        map.insert(code, text);
                        text.back() = QChar(char16_t(text.back().unicode() + 1));
                    }
                    ++i;
                } else if (i < t.size() && t[i].kind == PdfTextToken::Open) {
                    ++i;
                    // An array needs exactly one text per code: one too few meets the closing
                    // bracket early and one too many misses it afterwards, and either way the map
                    // is left alone.
                    for (uint code = lo; code <= hi; ++code, ++i) {
                        if (!hexAt(i)) return {};
                        map.insert(code, pdfTextFromHex(t[i].text));
                    }
                    if (i >= t.size() || t[i].kind != PdfTextToken::Close) return {};
                    ++i;
                } else {
                    return {};
                }
            }
            ++i;
        } else if (i + 1 < t.size() && t[i + 1].kind == PdfTextToken::Word &&
                   (t[i + 1].text == "beginbfchar" || t[i + 1].text == "beginbfrange")) {
            ++i; // the count before a block
        } else {
            return {};
        }
    }
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString& s = it.value();
        // Only texts of a single UTF-16 unit are looked up; ligatures and surrogate pairs pass
        // through as they are.
        if (s.size() != 1) continue;
        const char32_t to = textCharFor(s[0].unicode(), family);
        if (to != s[0].unicode()) {
            it.value() = QString(QChar(char16_t(to)));
            *changed = true;
        }
    }
    if (!*changed) return {};
    QByteArray out = "\n";
    QList<uint> codes = map.keys();
    // Every pair is written, changed or not, as single bfchar entries with ranges flattened. A
    // CMap block may hold at most 100 entries, so 250 codes go out as blocks of 100, 100 and 50.
    for (int from = 0; from < codes.size(); from += 100) {
        const int n = int(qMin<qsizetype>(100, codes.size() - from));
        out += QByteArray::number(n) + " beginbfchar\n";
        for (int k = from; k < from + n; ++k)
            out += '<' + QByteArray::number(codes[k], 16).rightJustified(codeDigits, '0').toUpper() + "> <" +
                   pdfTextToHex(map.value(codes[k])) + ">\n";
        out += "endbfchar\n";
    }
    return out;
}

// What surrounds the body is copied byte for byte. An empty result tells mendPdfText to leave the
// stream alone.
QByteArray pdfTextMendCMap(const QByteArray& cmap, const QString& family)
{
    const QByteArray head = "endcodespacerange";
    const int start = cmap.indexOf(head);
    const int end = cmap.indexOf("endcmap", start);
    if (start < 0 || end < 0) return {};
    bool changed = false;
    const QByteArray body = pdfTextMendBody(cmap.mid(start + head.size(), end - start - head.size()), family, &changed);
    if (!changed) return {};
    return cmap.left(start + head.size()) + body + cmap.mid(end);
}

} // namespace

char32_t textCharFor(char32_t c, const QString& family)
{
    if (c == 0x09) return 0x20;
    if (!pdfTextIsRadicalOrStroke(c)) return c;
    // the font's own glyph first: a simplified-Chinese font draws ⼾ as 户, not as 戶
    if (const char32_t byFont = pdfTextIdeographByFont(c, family.isEmpty() ? defaultFontFamily() : family); byFont != c)
        return byFont;
    // Without an answer from the font, Unicode compatibility normalization decides: U+2F3F becomes
    // U+624B. A character with no such mapping, or whose mapping takes more than one unit, stays
    // c.
    const QString k = QString(QChar(char16_t(c))).normalized(QString::NormalizationForm_KC);
    return k.size() == 1 ? char32_t(k[0].unicode()) : c;
}

QByteArray mendPdfText(const QByteArray& pdf)
{
    struct Edit {
        int at, oldLen;
        QByteArray with;
    };
    QList<Edit> edits;
    static const QRegularExpression length(QStringLiteral("^<<\\s*/Length (\\d+)\\s*>>\\s*$"));
    int from = 0;
    for (;;) {
        const int s = pdf.indexOf("stream\n/CIDInit", from);
        if (s < 0) break;
        from = s + 7;
        const int dict = pdf.lastIndexOf("<<", s);
        if (dict < 0) continue;
        const QRegularExpressionMatch m = length.match(QString::fromLatin1(pdf.mid(dict, s - dict)));
        if (!m.hasMatch()) continue; // filtered or otherwise not as written by Qt
        const int data = s + 7;
        const int len = m.captured(1).toInt();
        // The declared length has to end exactly at "endstream", otherwise the bytes are not the
        // stream they seem to be and stay untouched.
        if (pdf.mid(data + len, 10) != "\nendstream") continue;
        // the font whose map this is: "/ToUnicode <n> 0 R" in its dictionary, after /BaseFont
        QString family;
        const int objAt = pdf.lastIndexOf(" 0 obj", dict);
        const int lineAt = pdf.lastIndexOf('\n', objAt) + 1;
        if (objAt > 0) {
            const QByteArray ref = "/ToUnicode " + pdf.mid(lineAt, objAt - lineAt).trimmed() + " 0 R";
            const int use = pdf.indexOf(ref);
            const int name = use < 0 ? -1 : pdf.lastIndexOf("/BaseFont /", use);
            // The name has to lie after the last "endobj" before the reference, so a font name
            // from an earlier object is not taken. Without one, family stays empty and textCharFor
            // uses the default family.
            if (name >= 0 && name > pdf.lastIndexOf("endobj", use)) {
                const int nameAt = name + 11;
                int nameEnd = nameAt;
                while (nameEnd < pdf.size() && !QChar::isSpace(uchar(pdf[nameEnd])) && pdf[nameEnd] != '/') ++nameEnd;
                family = pdfTextFamilyOf(pdf.mid(nameAt, nameEnd - nameAt));
            }
        }
        const QByteArray mended = pdfTextMendCMap(pdf.mid(data, len), family);
        if (mended.isEmpty()) continue;
        // The edit runs from the stream's dictionary to the end of its data, since /Length has to
        // change along with it. Edits are collected in ascending order, which the copying at the
        // end depends on.
        edits.append({dict, data + len - dict, "<< /Length " + QByteArray::number(mended.size()) + " >>\nstream\n" + mended});
    }
    if (edits.isEmpty()) return pdf;

    // one cross-reference table at the end, its offsets moved by what the edits before them added
    const int sx = pdf.lastIndexOf("startxref");
    if (sx < 0) return pdf;
    const int xrefAt = pdf.mid(sx + 9, 24).trimmed().split('\n').value(0).trimmed().toInt();
    // The table has to sit behind the last edit, because the output is built as edited body, then
    // table, then a new trailer end. Otherwise the PDF goes back unchanged.
    if (xrefAt <= 0 || pdf.mid(xrefAt, 4) != "xref" || xrefAt < edits.last().at + edits.last().oldLen) return pdf;
    // Moves an offset by the growth of the edits lying before it: if an edit at 500 grows from 300
    // to 340 bytes, 900 becomes 940 and 400 stays.
    auto shifted = [&](qint64 offset) {
        qint64 d = 0;
        for (const Edit& e : edits)
            if (e.at < offset) d += e.with.size() - e.oldLen;
        return offset + d;
    };
    QByteArray xref = pdf.mid(xrefAt, sx - xrefAt);
    // Only entries in use ("n") hold file offsets; free ones are left. Padding to ten digits keeps
    // each entry's fixed width.
    static const QRegularExpression entry(QStringLiteral("(?m)^(\\d{10}) (\\d{5}) n"));
    QString x = QString::fromLatin1(xref);
    QString mendedXref;
    int last = 0;
    for (auto it = entry.globalMatch(x); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        mendedXref += x.mid(last, m.capturedStart(1) - last);
        mendedXref += QString::number(shifted(m.captured(1).toLongLong())).rightJustified(10, u'0');
        last = m.capturedEnd(1);
    }
    mendedXref += x.mid(last);

    QByteArray out;
    out.reserve(pdf.size() + 4096);
    int pos = 0;
    for (const Edit& e : edits) {
        out += pdf.mid(pos, e.at - pos);
        out += e.with;
        pos = e.at + e.oldLen;
    }
    out += pdf.mid(pos, xrefAt - pos);
    out += mendedXref.toLatin1();
    out += "startxref\n" + QByteArray::number(shifted(xrefAt)) + "\n%%EOF\n";
    return out;
}

bool mendPdfTextFile(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray pdf = in.readAll();
    in.close();
    const QByteArray mended = mendPdfText(pdf);
    if (mended == pdf) return true;
    // QSaveFile writes to a temporary file and replaces the original only on commit, so a failure
    // keeps the old PDF. A failed write makes commit return false, hence the single check at the
    // end.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(mended);
    return out.commit();
}

void mendPrinterPdf(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        mendPdfTextFile(printer.outputFileName());
}

} // namespace tp::report
