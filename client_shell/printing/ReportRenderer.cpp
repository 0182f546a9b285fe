/*
 * Turns a template and its data into pages of positioned primitives, then draws those pages at
 * whatever scale the device needs. layout() picks the label grid or the band flow, and both pass
 * each item through place(), where a Resolver fills the bracketed names and notes the unknown ones
 * in the document. After that no data is looked up: paintPage() multiplies millimetres by a scale,
 * and the image, PDF and printer functions differ in how they set up the device and its pages. The
 * default font families and the encoded barcodes are kept in statics shared by all calls.
 */
#include "ReportRenderer.h"

#include "U_Public_Money.h"
#include "PdfText.h"
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <zint.h>

namespace tp::report {

// ---------------------------------------------------------------- data

int RowTable::column(const QString& name) const
{
    // An exact match wins over an earlier one that differs in case: with names "dj" and "DJ", "DJ"
    // gives 1, while "Dj" falls to the loop and gives 0.
    const int exact = int(names.indexOf(name));
    if (exact >= 0) return exact;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Reads through the dataset's own cursor, field by field as text. An inactive dataset gives a
// table without names or rows, so each column lookup on it returns -1.
RowTable RowTable::fromDataSet(ClientDataSet& ds)
{
    RowTable t;
    if (!ds.Active()) return t;
    const int n = ds.FieldCount();
    for (int c = 0; c < n; ++c) t.names << ds.Fields(c).FieldName();
    // The walk below moves the live cursor, so its place is remembered and the controls are
    // disabled until it is back; otherwise bound controls would follow every step. A record number
    // of zero or less is not restored.
    const int keep = ds.RecNo();
    ds.DisableControls();
    t.rows.reserve(ds.RecordCount());
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) row << ds.Fields(c).AsString();
        t.rows.append(row);
    }
    if (keep > 0) ds.setRecNo(keep);
    ds.EnableControls();
    return t;
}

// A page out of range gives an empty list. Barcodes carry text too but are left out; amounts in
// words are included, because place() turns them into Text primitives.
QStringList Document::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size()) return out;
    for (const Primitive& p : pages[page].items)
        if (p.kind == Primitive::Kind::Text) out << p.text;
    return out;
}

// The first installed family of the list wins, so its order is the preference; without one of them
// the system's general font is taken. The answer is worked out on the first call and kept, so a
// font installed later is not noticed until a restart.
QString defaultFontFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* f : {"Noto Sans CJK SC", "Noto Serif CJK SC", "WenQuanYi Micro Hei", "Droid Sans Fallback"})
            if (families.contains(QString::fromLatin1(f))) return QString::fromLatin1(f);
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

namespace {
// Latin letters and digits from a Latin family, the rest from the CJK one: the CJK fonts' Latin
// glyphs lose their characters in a PDF's text (digits after letters vanish when copied).
QStringList defaultFamilies()
{
    static const QStringList families = [] {
        QStringList f;
        if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) f << QStringLiteral("DejaVu Sans");
        f << defaultFontFamily();
        return f;
    }();
    return families;
}
} // namespace

// Only the count of characters after the dot and the presence of a comma are read from the format.
// "#,##0.00" has its dot at 5 of 8 characters, so 8 - 5 - 1 = 2 decimals, and 1234567.5 becomes
// 1,234,567.50.
QString formatNumber(const QString& value, const QString& format)
{
    if (format.isEmpty()) return value;
    const auto c = Currency::parse(value);
    if (!c) return value;
    const int dot = format.indexOf(u'.');
    // No dot means whole numbers, and more than four places in the format count as four.
    const int decimals = qBound(0, dot < 0 ? 0 : int(format.size()) - dot - 1, 4);
    QString s = c->rounded(decimals).toString(decimals);
    if (format.contains(u',')) {
        // The sign is taken off while grouping, since it would count as a digit: "-123456" would
        // come out as "-,123,456".
        const bool neg = s.startsWith(u'-');
        if (neg) s.remove(0, 1);
        int intEnd = s.indexOf(u'.');
        if (intEnd < 0) intEnd = int(s.size());
        // Working from the right keeps the positions still to come valid, as each comma is
        // inserted behind them. For 1234567 they go in at 4 and then at 1.
        for (int i = intEnd - 3; i > 0; i -= 3) s.insert(i, u',');
        if (neg) s.prepend(u'-');
    }
    return s;
}

// ---------------------------------------------------------------- layout

namespace {

// Takes the place of the page total while pages are still being added; layoutDocument() swaps in
// the number at the end. The control characters keep it apart from the word PAGES in ordinary
// text.
const QString PagesToken = QStringLiteral("\x01PAGES\x01");

// Answers the names in an item's text for one position in the report. It holds references to the
// data and to the document's list of unknown names, so it must not outlive them. The callers fill
// it by position, so the order of the fields matters.
struct Resolver {
    const ReportData& data;
    QStringList& unknown;
    const RowTable* rows = nullptr; // the row of a data band
    int row = -1;
    const RowTable* sumSource = nullptr;
    int page = 0;

    // The current row is asked first, then the variables, then the built-in words, so a field or
    // variable of the same name hides a built-in one. No value means the name is unknown; a known
    // name with nothing in it gives an empty string.
    std::optional<QString> value(const QString& name) const
    {
        if (rows && row >= 0) {
            const int c = rows->column(name);
            if (c >= 0) return rows->rows[row].value(c);
        }
        const auto v = data.variables.constFind(name);
        if (v != data.variables.constEnd()) return *v;
        const QString up = name.toUpper();
        if (up == QLatin1String("PAGE")) return QString::number(page + 1);
        if (up == QLatin1String("PAGES")) return PagesToken;
        if (up == QLatin1String("ROW")) return row >= 0 ? QString::number(row + 1) : QString();
        // A band that is not on a row can still count and sum through sumSource; labels set no
        // sumSource and use their rows.
        const RowTable* src = sumSource ? sumSource : rows;
        if (up == QLatin1String("COUNT")) return QString::number(src ? src->rows.size() : 0);
        if (up.startsWith(QLatin1String("SUM(")) && up.endsWith(u')')) {
            // Cuts out what stands between the brackets: "SUM(zje)" has 8 characters, so 3 are
            // taken from position 4, "zje".
            const QString field = name.mid(4, name.size() - 5).trimmed();
            if (!src) return QStringLiteral("0");
            const int c = src->column(field);
            if (c < 0) return std::nullopt;
            Currency total;
            // The sum runs over the whole source, not just the rows on this page, and a cell that
            // is not a number counts as zero.
            for (const QStringList& r : src->rows) total += Currency::parse(r.value(c)).value_or(Currency());
            // Trailing zeros go, and then the dot: 12.5000 becomes 12.5 and 100.0000 becomes 100.
            // The test for a dot stops the loop there, so the zeros of 100 itself stay.
            QString s = total.toString(4);
            while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.'))) s.chop(1);
            return s;
        }
        // a field of the band's source that this row happens not to hold is not unknown
        if (rows && rows->column(name) >= 0) return QString();
        return std::nullopt;
    }

    // The format is applied to each value and not to the text around it: "No. [zje]" with "0.00"
    // and a value of 12.5 gives "No. 12.50". Matching runs over the item's text alone, so brackets
    // inside a value are printed as they are. An unknown name leaves a gap and is listed once.
    QString expand(const QString& text, const QString& format) const
    {
        // A name cannot hold brackets itself, so of "[a[b]]" only "[b]" is replaced, and an empty
        // "[]" stays in the text.
        static const QRegularExpression re(QStringLiteral("\\[([^\\[\\]]+)\\]"));
        QString out;
        qsizetype last = 0;
        for (auto it = re.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out += text.mid(last, m.capturedStart() - last);
            const QString name = m.captured(1).trimmed();
            const auto v = value(name);
            if (!v) {
                if (!unknown.contains(name)) unknown << name;
            } else
                out += formatNumber(*v, format);
            last = m.capturedEnd();
        }
        out += text.mid(last);
        return out;
    }
};

// Copies the look of an item and moves its rectangle from the band's corner to the page. Text is
// resolved here, so the primitive no longer depends on the data.
Primitive place(const Item& i, const QPointF& origin, const Resolver& r)
{
    Primitive p;
    p.rect = i.rect.translated(origin);
    p.fontFamily = i.fontFamily;
    p.fontSize = i.fontSize;
    p.bold = i.bold;
    p.align = i.align;
    p.frame = i.frame;
    p.lineWidth = i.lineWidth;
    p.symbology = i.symbology;
    p.showText = i.showText;
    switch (i.kind) {
    case Item::Kind::Text:
        p.kind = Primitive::Kind::Text;
        p.text = r.expand(i.text, i.format);
        break;
    case Item::Kind::UpperMoney: {
        p.kind = Primitive::Kind::Text;
        // The amount is expanded without the item's format, so that no rounding or grouping
        // changes it before it is parsed. If it is not a number, the text stays empty.
        const QString v = r.expand(i.text, QString()).trimmed();
        const auto c = Currency::parse(v);
        p.text = c ? U_Public::UpperMoney(*c) : QString();
        break;
    }
    case Item::Kind::Line: p.kind = Primitive::Kind::Line; break;
    case Item::Kind::Rect: p.kind = Primitive::Kind::Rect; break;
    case Item::Kind::Image: p.kind = Primitive::Kind::Image; break;
    case Item::Kind::Barcode:
        p.kind = Primitive::Kind::Barcode;
        p.text = r.expand(i.text, QString());
        break;
    }
    return p;
}

// An empty name stands for "lines". The pointer leads into the caller's data and holds as long as
// that map is unchanged; null means there is no such source.
const RowTable* sourceOf(const ReportData& d, const QString& name)
{
    const auto it = d.sources.constFind(name.isEmpty() ? QStringLiteral("lines") : name);
    return it == d.sources.constEnd() ? nullptr : &*it;
}

// Lays out one label per row, left to right and then down. Just one data band is used, the last if
// there are several, and the other bands are ignored. No rows give a document without pages.
void layoutLabels(const Template& t, const ReportData& data, Document& doc)
{
    const Band* band = nullptr;
    for (const Band& b : t.bands)
        if (b.type == QLatin1String("data")) band = &b;
    if (!band) return;
    const RowTable* rows = sourceOf(data, band->source.isEmpty() ? QStringLiteral("labels") : band->source);
    const int count = rows ? int(rows->rows.size()) : 0;
    const LabelSheet& s = t.labels;
    const QSizeF page = doc.pageSize;
    const double usableH = page.height() - t.margins.top() - t.margins.bottom();
    // n labels need only n - 1 gaps, so one gap is added to the height before dividing: 94 mm with
    // labels of 30 and gaps of 2 gives 96 / 32 = 3. The small addend keeps rounding from losing a
    // label that fits exactly, and the minimum of 1 keeps perPage from becoming zero.
    const int perColumn = qMax(1, int(std::floor((usableH + s.gapY + 1e-6) / (s.labelHeight + s.gapY))));
    const int perPage = perColumn * s.columns;
    Resolver r{data, doc.unknownNames, rows};
    for (int i = 0; i < count; ++i) {
        if (i % perPage == 0) doc.pages.append(Page{});
        // The slot gives column and line by remainder and quotient: with 3 columns, slot 4 is the
        // second column of the second line.
        const int slot = i % perPage;
        const QPointF origin(t.margins.left() + (slot % s.columns) * (s.labelWidth + s.gapX),
                             t.margins.top() + (slot / s.columns) * (s.labelHeight + s.gapY));
        r.row = i;
        r.page = int(doc.pages.size()) - 1;
        for (const Item& it : band->items) doc.pages.last().items.append(place(it, origin, r));
    }
}

// Stacks the bands downwards in template order and breaks the page between bands, not inside one.
// y is the next free height on the last page; the lambdas below share it along with the column
// header to repeat.
void layoutDocument(const Template& t, const ReportData& data, Document& doc)
{
    const double left = t.margins.left();
    const double top = t.margins.top();
    const double bottom = doc.pageSize.height() - t.margins.bottom();
    // The footers' combined height is kept free on every page, so the content has to end at limit.
    double footerH = 0;
    for (const Band& b : t.bands)
        if (b.type == QLatin1String("pageFooter")) footerH += b.height;
    const double limit = bottom - footerH;

    double y = top;
    const Band* repeatHeader = nullptr;

    // Draws on the last page and leaves y alone; the callers move it on. The band's own source is
    // passed for sums even when no row is, which lets titles, footers and summaries use COUNT and
    // SUM.
    auto put = [&](const Band& b, const RowTable* rows, int row, double at) {
        Resolver r{data, doc.unknownNames, rows, row, sourceOf(data, b.source), int(doc.pages.size()) - 1};
        for (const Item& it : b.items) doc.pages.last().items.append(place(it, QPointF(left, at), r));
    };
    // Has to run before the next page is appended, because put() draws on the last one.
    auto finishPage = [&] {
        double fy = bottom - footerH;
        for (const Band& b : t.bands)
            if (b.type == QLatin1String("pageFooter")) {
                put(b, nullptr, -1, fy);
                fy += b.height;
            }
    };
    // The page is appended first, so a count of 1 marks the first page, the one that gets the
    // report header. A column header still in force follows the page headers.
    auto startPage = [&] {
        doc.pages.append(Page{});
        y = top;
        for (const Band& b : t.bands)
            if (b.type == QLatin1String("pageHeader") || (b.type == QLatin1String("reportHeader") && doc.pages.size() == 1)) {
                put(b, nullptr, -1, y);
                y += b.height;
            }
        if (repeatHeader) {
            put(*repeatHeader, nullptr, -1, y);
            y += repeatHeader->height;
        }
    };
    auto ensure = [&](double h) {
        // a band taller than a whole page still goes on a page of its own rather than looping
        if (y + h > limit + 1e-6 && y > top + 1e-6) {
            finishPage();
            startPage();
        }
    };

    // The first page is opened before any band is looked at, so a template without bands still
    // gives one page.
    startPage();
    for (int bi = 0; bi < t.bands.size(); ++bi) {
        const Band& b = t.bands[bi];
        if (b.type == QLatin1String("pageHeader") || b.type == QLatin1String("pageFooter") ||
            b.type == QLatin1String("reportHeader"))
            continue;
        if (b.type == QLatin1String("header")) {
            // Cleared before the room is checked, so a page break here does not bring back the
            // previous header. The new one is set only after it has been drawn, or the same break
            // would print it twice.
            repeatHeader = nullptr;
            ensure(b.height);
            put(b, nullptr, -1, y);
            y += b.height;
            repeatHeader = &b;
            continue;
        }
        if (b.type == QLatin1String("data")) {
            const RowTable* rows = sourceOf(data, b.source);
            const int n = rows ? int(rows->rows.size()) : 0;
            for (int row = 0; row < n; ++row) {
                ensure(b.height);
                put(b, rows, row, y);
                y += b.height;
            }
            // The column titles end with their rows; a later band that starts a new page does not
            // get them.
            repeatHeader = nullptr;
            continue;
        }
        repeatHeader = nullptr; // summary and anything else: once
        ensure(b.height);
        put(b, nullptr, -1, y);
        y += b.height;
    }
    finishPage();

    // The page count is final only now, so the tokens in all pages, footers included, are replaced
    // in one pass.
    const QString total = QString::number(doc.pages.size());
    for (Page& p : doc.pages)
        for (Primitive& it : p.items)
            if (it.text.contains(PagesToken)) it.text.replace(PagesToken, total);
}

} // namespace

Document layout(const Template& t, const ReportData& data)
{
    Document doc;
    // Has to be set before the layout runs, since both ways of laying out measure against it.
    doc.pageSize = t.orientedPageSize();
    doc.landscape = t.landscape;
    doc.printer = t.printer;
    doc.copies = t.copies;
    doc.logo = data.logo;
    if (t.labels.enabled)
        layoutLabels(t, data, doc);
    else
        layoutDocument(t, data, doc);
    return doc;
}

// ---------------------------------------------------------------- painting

namespace {

// An encoded symbol as rectangles to be filled. ok stays false for empty text or a failed
// encoding, and no bars are drawn then.
struct Bars {
    QList<QRectF> rects; // in the symbol's own units
    QSizeF size;
    bool ok = false;
};

// Letter case does not matter, and a name not listed here is encoded as Code 128.
int symbologyId(const QString& s)
{
    const QString n = s.toLower();
    if (n == QLatin1String("ean13")) return BARCODE_EANX;
    if (n == QLatin1String("code39")) return BARCODE_CODE39;
    if (n == QLatin1String("qr")) return BARCODE_QRCODE;
    return BARCODE_CODE128;
}

// Encoded once per symbology and text: a label run repeats the same goods many times.
Bars encode(const QString& symbology, const QString& text)
{
    static QMutex mutex;
    static QHash<QString, Bars> cache;
    // The line break keeps the two parts apart, so that different pairs do not run together into
    // one key.
    const QString key = symbology + u'\n' + text;
    // Held during the encoding as well, so the shared table is not changed by two threads at once.
    // Callers get a copy, which a later clearing does not touch.
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    Bars bars;
    if (!text.isEmpty()) {
        zint_symbol* sym = ZBarcode_Create();
        sym->symbology = symbologyId(symbology);
        sym->input_mode = UNICODE_MODE;
        // The symbol comes without text of its own, because paintPage() writes the text under the
        // bars itself.
        sym->show_hrt = 0;
        sym->whitespace_width = 0;
        const QByteArray utf8 = text.toUtf8();
        const int rc = ZBarcode_Encode_and_Buffer_Vector(sym, reinterpret_cast<const unsigned char*>(utf8.constData()),
                                                          int(utf8.size()), 0);
        // Results below ZINT_ERROR are success or warnings, and a symbol with a warning is still
        // used.
        if (rc < ZINT_ERROR && sym->vector) {
            bars.size = QSizeF(sym->vector->width, sym->vector->height);
            for (zint_vector_rect* r = sym->vector->rectangles; r; r = r->next)
                if (r->colour == -1 || r->colour == 7) bars.rects.append(QRectF(r->x, r->y, r->width, r->height));
            // paintPage() divides by this size, so a symbol without extent counts as failed.
            bars.ok = bars.size.width() > 0 && bars.size.height() > 0;
        }
        ZBarcode_Delete(sym);
    }
    // Past 4096 entries the whole table is dropped rather than single ones. Failed encodings are
    // kept too, and are not tried again until then.
    if (cache.size() > 4096) cache.clear();
    cache.insert(key, bars);
    return bars;
}

// The size is set in pixels from the given scale, so it does not depend on the device's own
// resolution: 9 pt is 3.175 mm, which at 600 dpi (23.62 dots per mm) makes 75 pixels. A named
// family gets the default one behind it for characters it lacks.
QFont fontOf(const Primitive& p, double dotsPerMm)
{
    QFont f;
    if (p.fontFamily.isEmpty())
        f.setFamilies(defaultFamilies());
    else
        f.setFamilies({p.fontFamily, defaultFontFamily()});
    f.setPixelSize(qMax(1, qRound(p.fontSize * 25.4 / 72.0 * dotsPerMm)));
    f.setBold(p.bold);
    return f;
}

Qt::Alignment alignOf(const QString& a)
{
    if (a == QLatin1String("center")) return Qt::AlignHCenter | Qt::AlignVCenter;
    if (a == QLatin1String("right")) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

// A page out of range draws nothing. The painter's state is saved and restored, so the caller's
// pen, brush and font survive.
void paintPage(QPainter& p, const Document& doc, int page, double k)
{
    if (page < 0 || page >= doc.pages.size()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    auto px = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    for (const Primitive& it : doc.pages[page].items) {
        const QRectF r = px(it.rect);
        QPen pen(Qt::black);
        // A line is at least one device unit wide: 0.2 mm at 96 dpi would be only 0.76.
        pen.setWidthF(qMax(1.0, it.lineWidth * k));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (it.kind) {
        case Primitive::Kind::Text:
            if (it.frame) p.drawRect(r);
            p.setFont(fontOf(it, k));
            // Half a millimetre is left free on both sides, so that text does not touch its frame.
            p.drawText(r.adjusted(0.5 * k, 0, -0.5 * k, 0), int(alignOf(it.align)) | Qt::TextWordWrap, it.text);
            break;
        // A line runs across its rectangle from corner to corner, so a height of zero makes it
        // horizontal and a width of zero vertical.
        case Primitive::Kind::Line: p.drawLine(r.topLeft(), r.bottomRight()); break;
        case Primitive::Kind::Rect: p.drawRect(r); break;
        case Primitive::Kind::Image:
            if (!doc.logo.isNull()) {
                const QImage img = doc.logo.scaled(r.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                p.drawImage(QPointF(r.x() + (r.width() - img.width()) / 2, r.y() + (r.height() - img.height()) / 2), img);
            }
            break;
        case Primitive::Kind::Barcode: {
            const Bars bars = encode(it.symbology, it.text);
            QRectF area = r;
            if (it.showText) {
                Primitive label = it;
                // The text may take about 30% of the height: in a barcode 10 mm high that is 3 mm
                // or 8.5 pt, so 9 pt is reduced. What the text line does not need is left to the
                // bars.
                label.fontSize = qMin(it.fontSize, it.rect.height() * 0.3 * 72.0 / 25.4);
                const QFont f = fontOf(label, k);
                const double th = QFontMetricsF(f).height();
                area.setBottom(r.bottom() - th);
                p.setFont(f);
                p.drawText(QRectF(r.left(), area.bottom(), r.width(), th), Qt::AlignCenter, it.text);
            }
            // The text has been written by now, so a value that cannot be encoded still shows in
            // plain characters.
            if (!bars.ok) break;
            const double sx = area.width() / bars.size.width();
            const double sy = area.height() / bars.size.height();
            // An outline would widen the bars and narrow the gaps between them, so they are filled
            // without a pen. The next item sets its own pen and brush.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (const QRectF& b : bars.rects)
                p.drawRect(QRectF(area.x() + b.x() * sx, area.y() + b.y() * sy, b.width() * sx, b.height() * sy));
            break;
        }
        }
    }
    p.restore();
}

// A4 at 96 dpi gives 794 x 1123 pixels. The resolution is stored in the image as well, so its size
// in millimetres can be told from it. A page that does not exist gives a white image.
QImage renderImage(const Document& doc, int page, double dpi)
{
    const double k = dpi / 25.4;
    QImage img(qMax(1, qRound(doc.pageSize.width() * k)), qMax(1, qRound(doc.pageSize.height() * k)),
               QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, page, k);
    return img;
}

namespace {
// The size is handed over upright and the orientation turns it: a landscape page of 297 x 210 goes
// in as 210 x 297. The margins are zero because the positions on the page already include the
// template's own.
QPageLayout pageLayoutOf(const Document& doc)
{
    const QSizeF portrait = doc.landscape ? doc.pageSize.transposed() : doc.pageSize;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
} // namespace

bool writePdf(const Document& doc, const QString& path, QString* error)
{
    QPdfWriter w(path);
    w.setResolution(600);
    w.setPageLayout(pageLayoutOf(doc));
    w.setCreator(QStringLiteral("Tavrix Pelmo"));
    QPainter p;
    if (!p.begin(&w)) {
        if (error) *error = QStringLiteral("无法写入文件 ") + path;
        return false;
    }
    const double k = w.resolution() / 25.4;
    for (int i = 0; i < doc.pages.size(); ++i) {
        // The writer starts with a page of its own, so a new one is asked for only from the second
        // on.
        if (i > 0) w.newPage();
        paintPage(p, doc, i, k);
    }
    // Ending the painter completes the file, which the next call then takes by its path.
    p.end();
    mendPdfTextFile(path); // searched and copied as the shop reads it
    return true;
}

bool print(const Document& doc, QPrinter& printer, bool keepPageSetup)
{
    if (!keepPageSetup) printer.setPageLayout(pageLayoutOf(doc));
    // Puts the origin at the corner of the paper instead of the printable area; otherwise
    // everything would shift by the printer's margins.
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) return false;
    const double k = printer.resolution() / 25.4;
    int from = 0, to = int(doc.pages.size()) - 1;
    // The printer counts pages from 1 and the document from 0: pages 2 to 3 become 1 to 2. The end
    // is held to the last page there is.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = qMin(to, printer.toPage() - 1);
    }
    for (int i = from; i <= to; ++i) {
        if (i > from) printer.newPage();
        paintPage(p, doc, i, k);
    }
    // The print has to be finished before its output can be mended.
    p.end();
    mendPrinterPdf(printer); // "打印到文件 (PDF)"
    return true;
}

} // namespace tp::report
