#pragma once
// The one renderer of print templates: lays a template out over its data into pages of drawing
// primitives (in millimetres), then paints a page on any QPainter: the preview, a printer, a PDF
// file or an image all show the same pages.
#include "ReportTemplate.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;
class QPrinter;

namespace tp {
class ClientDataSet;
}

namespace tp::report {

// Rows of a data source as text, taken from a dataset once when the print starts.
struct RowTable {
    QStringList names;
    QList<QStringList> rows;
    // Column of a name: exact first, then ignoring case; -1 when absent.
    int column(const QString& name) const;
    static RowTable fromDataSet(ClientDataSet& ds); // every row; the cursor is put back
};

struct ReportData {
    QMap<QString, QString> variables;
    QMap<QString, RowTable> sources; // "lines", "issued", "labels"
    QImage logo;
};

struct Primitive {
    enum class Kind { Text, Line, Rect, Image, Barcode };
    Kind kind = Kind::Text;
    QRectF rect; // millimetres on the page
    QString text;
    QString fontFamily;
    double fontSize = 9;
    bool bold = false;
    QString align;
    bool frame = false;
    double lineWidth = 0.2;
    QString symbology;
    bool showText = true;
};

struct Page {
    QList<Primitive> items;
};

struct Document {
    QSizeF pageSize; // millimetres, as oriented
    bool landscape = false;
    QString printer;
    int copies = 1;
    QList<Page> pages;
    QImage logo;
    QStringList unknownNames; // placeholders that named nothing: printed empty

    // Every text on a page, in drawing order (tests and the designer's checks).
    QStringList texts(int page) const;
};

Document layout(const Template& t, const ReportData& data);

// Paints page `page` with the page's top-left corner at the painter's origin, `dotsPerMm` device
// units per millimetre.
void paintPage(QPainter& p, const Document& doc, int page, double dotsPerMm);
QImage renderImage(const Document& doc, int page, double dpi);
bool writePdf(const Document& doc, const QString& path, QString* error);
// Prints every page on a prepared printer (page size and orientation are set from the document
// unless keepPageSetup). False when the printer cannot start.
bool print(const Document& doc, QPrinter& printer, bool keepPageSetup = false);

// The number format of template items: "0" (whole), "0.00" (two decimals), "#,##0.00" (groups);
// text that is not a number stays as it is.
QString formatNumber(const QString& value, const QString& format);

// The default font family of printed text (a CJK family when the system has one).
QString defaultFontFamily();

} // namespace tp::report
