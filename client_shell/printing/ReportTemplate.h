#pragma once
// Print templates: the layout of a printed document or label sheet, stored as a versioned JSON file
// with the extension ".tpr" (templates/FORMAT.md describes the format). Document templates
// live in the folder "report", label sheets in "BarCode"; a file in the per-user folder wins over
// the installation's copy beside the program.
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace tp::report {

inline constexpr int FormatVersion = 1;
inline const QString Extension = QStringLiteral(".tpr");

struct Item {
    enum class Kind { Text, UpperMoney, Line, Rect, Image, Barcode };
    Kind kind = Kind::Text;
    QRectF rect;          // millimetres from the band's top-left corner; a line runs corner to corner
    QString text;         // with [name] placeholders; the value source of capital figures and barcodes
    QString format;       // number format of numeric placeholder values: "0", "0.00", "#,##0.00"
    QString fontFamily;   // empty: the renderer's default
    double fontSize = 9;  // points
    bool bold = false;
    QString align = QStringLiteral("left"); // left, center, right
    bool frame = false;   // a box around a text
    double lineWidth = 0.2; // millimetres
    QString symbology = QStringLiteral("code128"); // barcodes: code128, ean13, code39, qr
    bool showText = true; // barcodes: the encoded text under the bars

    bool operator==(const Item&) const = default;
};

struct Band {
    // reportHeader (first page), pageHeader and pageFooter (every page), header (before the data
    // band that follows it, again on every page the data continues on), data (once per row of its
    // source), summary (once, where the flow reaches it).
    QString type = QStringLiteral("data");
    QString source;       // data bands and the sums of a band: "lines", "issued" or "labels"
    double height = 6;    // millimetres
    QList<Item> items;

    bool operator==(const Band&) const = default;
};

// Label stock: the page is one row (or more) of equal labels; the data band is one label.
struct LabelSheet {
    bool enabled = false;
    double labelWidth = 40, labelHeight = 30; // millimetres
    int columns = 1;                          // 1 to 3
    double gapX = 0, gapY = 0;

    bool operator==(const LabelSheet&) const = default;
};

struct Template {
    int version = FormatVersion;
    QString description;
    QSizeF pageSize{210, 297}; // portrait millimetres
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};
    QString printer; // empty: the default printer
    int copies = 1;
    LabelSheet labels;
    QList<Band> bands;

    QSizeF orientedPageSize() const { return landscape ? pageSize.transposed() : pageSize; }
    bool operator==(const Template&) const = default;
};

// Reading and writing. A file of a newer format version, or one that is not a template, fails
// with a message naming the file.
bool fromJson(const QByteArray& json, Template& out, QString* error);
QByteArray toJson(const Template& t);
bool loadFile(const QString& path, Template& out, QString* error);
bool saveFile(const QString& path, const Template& t, QString* error);

// Every placeholder name of a text, in order ("单号：[单号]" gives {"单号"}).
QStringList placeholders(const QString& text);

// The template's file name for a name with any extension or none: "rkd.rmf" and "rkd" give "rkd.tpr".
QString fileName(const QString& name);
// The per-user template folder ("report" or "BarCode" in the settings folder of the user).
QString userFolder(const QString& folder);
// Where a template is read: the per-user copy when there is one, else the one beside the program.
QString findPath(const QString& folder, const QString& name);
// Where the designer writes it: the file that findPath names when it can be written, else the
// per-user folder.
QString writablePath(const QString& folder, const QString& name);
// The template names of a folder (per-user and beside the program, each once), sorted by name.
QStringList list(const QString& folder);

// What a template may name: its variables, and the fields of the rows of its data sources.
struct Catalogue {
    QStringList variables;
    QStringList lineFields;   // source "lines" (labels: "labels")
    QStringList issuedFields; // source "issued" (the exchange only)
    QStringList memberFields; // source "member" (the terminal's receipts only)
};
// By the template's file name ("xsd.tpr", any label sheet in "BarCode" with folder "BarCode").
Catalogue catalogueFor(const QString& folder, const QString& name);
// Names every template may use besides its catalogue: PAGE, PAGES, ROW, SUM(field), COUNT.
bool isBuiltinName(const QString& name);

} // namespace tp::report
