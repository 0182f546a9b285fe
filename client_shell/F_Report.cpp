/*
 * Lets the user pick one of fifteen document kinds and edit its print template in a visual
 * designer. The designer holds the template in m_t with the indexes of the selected band and item;
 * the canvas keeps no copy, reads m_t through its owner and hands presses and drags back to it.
 * Editing a control copies the side panel into m_t, while selecting or dragging copies m_t into
 * the panel, and m_loading stops the second from setting off the first. Positions are kept in
 * millimetres and become pixels only in the canvas. The template is written to disk only by
 * save().
 */
#include "client_shell/F_Report.h"

#include "client_shell/printing/ReportPreview.h"
#include "client_shell/printing/ReportRenderer.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/MsgService.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using namespace tp::report;

namespace {

// BandTypes and BandTypeTitles are parallel: one index gives the stored type and its caption, for
// example 3 is data and 明细. The painting loop and the BandType combo both count to 6 and addBand
// preselects 3, so a type added, removed or moved here has to be followed in those places.
const char* const BandTypes[] = {"reportHeader", "pageHeader", "header", "data", "summary", "pageFooter"};
const char* const BandTypeTitles[] = {"报表头", "页头", "列头", "明细", "汇总", "页脚"};
// The BandSource combo stores these as item data and bandEdited writes them into the band
// unchanged. lines, issued and labels are also keys under which sampleData files its tables, so
// the spellings have to agree.
const char* const Sources[] = {"", "lines", "issued", "labels"};
const char* const Aligns[] = {"left", "center", "right"};
const char* const Symbologies[] = {"code128", "ean13", "code39", "qr"};
constexpr double BandGap = 4; // millimetres between bands on the canvas, for the band's caption

// Serves both the toolbar captions and the ItemKind label. The switch has no default, so a
// compiler can warn about a kind without a caption; such a value would give an empty string.
QString kindTitle(Item::Kind k)
{
    switch (k) {
    case Item::Kind::Text: return QStringLiteral("文本");
    case Item::Kind::UpperMoney: return QStringLiteral("大写金额");
    case Item::Kind::Line: return QStringLiteral("直线");
    case Item::Kind::Rect: return QStringLiteral("矩形");
    case Item::Kind::Image: return QStringLiteral("图片(单位标志)");
    case Item::Kind::Barcode: return QStringLiteral("条码");
    }
    return {};
}

// The range starts at 0, so no position, size or margin entered through these boxes can be
// negative.
QDoubleSpinBox* mmBox(QWidget* parent, const char* name, double max = 1000)
{
    auto* b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(0, max);
    b->setDecimals(2);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" mm"));
    // With tracking on, typing 12 would report 1 and then 12, and each report would rewrite the
    // template and repaint the canvas. Now the typed value is reported once, on Enter or on
    // leaving the box.
    b->setKeyboardTracking(false);
    return b;
}

// Rows of sample data for the preview: each field and variable shows its own name.
ReportData sampleData(const Catalogue& c, bool labels)
{
    ReportData d;
    for (const QString& v : c.variables) d.variables.insert(v, v);
    // Makes three equal rows whose cells follow the order of the field names. Latin names are
    // compared in lower case, the Chinese ones as written.
    auto table = [](const QStringList& fields) {
        RowTable t;
        t.names = fields;
        for (int i = 0; i < 3; ++i) {
            QStringList row;
            for (const QString& f : fields) {
                const QString l = f.toLower();
                // These fields get figures instead of their names, so that number formats and sums
                // have something to work on: three rows of zje at 100.00 add up to 300.00.
                if (l == "dj" || l == "zje" || l == "zhj" || f == "单价" || f == "会员价") row << "100.00";
                else if (l == "sl" || l == "dzl") row << "1";
                else if (f == "条码") row << "6901234567892";
                else row << f;
            }
            t.rows.append(row);
        }
        return t;
    };
    // The line fields go under one key only, chosen by the same label setting that decides the
    // source of a new data band in addBand.
    d.sources.insert(labels ? QStringLiteral("labels") : QStringLiteral("lines"), table(c.lineFields));
    if (!c.issuedFields.isEmpty()) d.sources.insert(QStringLiteral("issued"), table(c.issuedFields));
    if (!c.memberFields.isEmpty()) d.sources.insert(QStringLiteral("member"), table(c.memberFields));
    d.logo = U_Public::C_Jpg;
    return d;
}

} // namespace

// ---------------------------------------------------------------- canvas

TReportCanvas::TReportCanvas(TReportDesigner* owner) : QWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("Canvas"));
    // Move events then arrive only while a button is held, which is all a drag needs.
    setMouseTracking(false);
    // The white set below shows only because the widget fills its own background; paintEvent draws
    // the bands over it.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// Pixels per millimetre at 96 dots per inch, about 3.78, so a 210 mm page is 794 pixels wide.
// Painting, hit testing and dragging have to share this factor, or clicks would miss what is
// drawn.
double TReportCanvas::scale() const { return 96.0 / 25.4; }

// Top of a band's area in millimetres, just below its caption strip. With a top margin of 10 and
// bands of 30 and 6, band 0 starts at 14 and band 1 at 10 + 34 + 4 = 48. Passing the number of
// bands gives the end of the last one plus one gap, here 58, which sizeHint relies on.
double TReportCanvas::bandTop(int band) const
{
    const Template& t = m_owner->templ();
    double y = t.margins.top();
    for (int i = 0; i < band && i < t.bands.size(); ++i) y += BandGap + t.bands[i].height;
    return y + BandGap;
}

// The height follows the stacked bands and not the paper: bands ending at 58 by bandTop give 68
// mm, or 258 pixels. In label mode the width covers a single label plus the left margin and 10 mm
// to spare, otherwise the whole page in its orientation.
QSize TReportCanvas::sizeHint() const
{
    const Template& t = m_owner->templ();
    const double w = t.labels.enabled ? t.margins.left() + t.labels.labelWidth + 10 : t.orientedPageSize().width();
    const double h = bandTop(int(t.bands.size())) + 10;
    return QSize(qRound(w * scale()) + 1, qRound(h * scale()) + 1);
}

// The reverse of the conversion in hit, apart from rounding to whole pixels: from millimetres
// inside a band to a point on the canvas.
QPoint TReportCanvas::pointOf(int band, const QPointF& mm) const
{
    const double k = scale();
    return QPoint(qRound((m_owner->templ().margins.left() + mm.x()) * k), qRound((bandTop(band) + mm.y()) * k));
}

// Finds the band and item under a canvas point. Both are -1 when nothing is found, and mm is
// written only when a band is, so callers must test band before using mm. Only the height is
// compared for bands, so a point in the margin beside a band still counts as inside it.
void TReportCanvas::hit(const QPoint& at, int& band, int& item, QPointF& mm) const
{
    const Template& t = m_owner->templ();
    const double k = scale();
    band = item = -1;
    for (int b = 0; b < t.bands.size(); ++b) {
        const double top = bandTop(b);
        const double y = at.y() / k;
        // The caption strip belongs to the band below it, so a band can be picked by its caption
        // even when its height is 0. There mm.y() is negative, from -4 up to 0.
        if (y >= top - BandGap && y < top + t.bands[b].height) {
            band = b;
            mm = QPointF(at.x() / k - t.margins.left(), y - top);
            // the topmost (last drawn) item under the point
            for (int i = int(t.bands[b].items.size()) - 1; i >= 0; --i)
                if (t.bands[b].items[i].rect.normalized().adjusted(-0.5, -0.5, 0.5, 0.5).contains(mm)) {
                    // The half millimetre added on each side in the test above is what makes a
                    // line clickable: a rectangle of zero height contains no point. Searching from
                    // the end finds the item that is painted over the others.
                    item = i;
                    break;
                }
            return;
        }
    }
}

// Works band by band: caption, tinted area and dashed border first, then the items, and the marks
// last so that no item of the band can cover them.
void TReportCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Template& t = m_owner->templ();
    const double k = scale();
    const double left = t.margins.left();
    const double width = t.labels.enabled ? t.labels.labelWidth : t.orientedPageSize().width() - t.margins.left() - t.margins.right();
    for (int b = 0; b < t.bands.size(); ++b) {
        const Band& band = t.bands[b];
        const double top = bandTop(b);
        p.setPen(Qt::gray);
        p.setFont(QFont(defaultFontFamily(), 8));
        // A type that is not in the table keeps index 0 and is captioned as the first one.
        int ti = 0;
        for (int i = 0; i < 6; ++i)
            if (band.type == QLatin1String(BandTypes[i])) ti = i;
        p.drawText(QPointF(left * k, (top - 1) * k),
                   QString::fromUtf8(BandTypeTitles[ti]) + (band.source.isEmpty() ? QString() : " (" + band.source + ")"));
        const QRectF area(left * k, top * k, width * k, band.height * k);
        p.fillRect(area, b == m_owner->currentBand() ? QColor(235, 245, 255) : QColor(250, 250, 250));
        p.setPen(QPen(Qt::lightGray, 1, Qt::DashLine));
        p.drawRect(area);
        // the items through the renderer, their placeholders as written
        Document d;
        // Each band becomes a one-page document whose origin is the canvas corner, so its items
        // are shifted by the left margin and the band's top. With a margin of 10 and a band at 48,
        // an item at (5, 2) lands at (15, 50).
        d.pageSize = QSizeF(width + left, top + band.height);
        d.logo = U_Public::C_Jpg;
        d.pages.append(Page{});
        for (const Item& it : band.items) {
            Primitive pr;
            pr.kind = it.kind == Item::Kind::Line    ? Primitive::Kind::Line
                      : it.kind == Item::Kind::Rect  ? Primitive::Kind::Rect
                      : it.kind == Item::Kind::Image ? Primitive::Kind::Image
                                                     : Primitive::Kind::Text;
            pr.rect = it.rect.translated(left, top);
            // A barcode is not encoded on the canvas; a few bars and its raw text stand for it. An
            // image carries no text.
            pr.text = it.kind == Item::Kind::Barcode ? QStringLiteral("||| ") + it.text : it.kind == Item::Kind::Image ? QString() : it.text;
            pr.fontFamily = it.fontFamily;
            pr.fontSize = it.fontSize;
            pr.bold = it.bold;
            pr.align = it.align;
            // Barcode and UpperMoney items are framed here even when their own frame is off. This
            // affects the view alone, since the primitive is a throwaway copy and the item keeps
            // its setting.
            pr.frame = it.frame || it.kind == Item::Kind::Barcode || it.kind == Item::Kind::UpperMoney;
            pr.lineWidth = it.lineWidth;
            d.pages[0].items.append(pr);
        }
        paintPage(p, d, 0, k);
        for (int i = 0; i < band.items.size(); ++i) {
            const QRectF r(band.items[i].rect.translated(left, top).topLeft() * k, band.items[i].rect.size() * k);
            // An item can carry both marks: the red border lies on its edge and the blue dotted
            // one two pixels outside, so neither hides the other.
            if (m_owner->isUnknown(band.items[i])) {
                p.setPen(QPen(Qt::red, 2));
                p.drawRect(r);
            }
            if (b == m_owner->currentBand() && i == m_owner->currentItem()) {
                p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
                p.drawRect(r.adjusted(-2, -2, 2, 2));
            }
        }
    }
}

void TReportCanvas::mousePressEvent(QMouseEvent* e)
{
    int band, item;
    QPointF mm;
    hit(e->position().toPoint(), band, item, mm);
    // A press outside the bands changes nothing: the selection stays, and so does a pending
    // placement.
    if (band < 0) return;
    // Placement is tested before selection, or the click meant to drop a new item would pick the
    // item already lying there.
    if (m_owner->placing()) {
        m_owner->placeAt(band, mm);
        return;
    }
    // Must come before the drag starts, because moveItem acts on the selected item. A press on
    // empty band area gives item -1, which selects the band alone.
    m_owner->select(band, item);
    if (item >= 0) {
        m_dragging = true;
        // Remembers how far from its corner the item was caught; without this the corner would
        // jump to the pointer on the first move.
        m_grab = mm - m_owner->templ().bands[band].items[item].rect.topLeft();
    }
}

void TReportCanvas::mouseMoveEvent(QMouseEvent* e)
{
    // Moves also arrive after a press on an empty part of a band, where there is nothing to drag.
    if (!m_dragging) return;
    const Template& t = m_owner->templ();
    const double k = scale();
    // Measured from the band picked at the press, even when the pointer is over another one, so a
    // drag changes an item's position but never its band.
    const QPointF mm(e->position().x() / k - t.margins.left(), e->position().y() / k - bandTop(m_owner->currentBand()));
    QPointF corner = mm - m_grab;
    // An item caught 2.3 mm from its corner with the pointer at 15.1 gives 12.8, and qRound(25.6)
    // / 2 = 13.0. The corner stops at 0 on the left and top; there is no limit to the right or
    // below.
    corner = QPointF(qMax(0.0, qRound(corner.x() * 2) / 2.0), qMax(0.0, qRound(corner.y() * 2) / 2.0)); // half-millimetre grid
    m_owner->moveItem(corner);
}

void TReportCanvas::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

// ---------------------------------------------------------------- designer

TReportDesigner::TReportDesigner(const QString& folder, const QString& name, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_name(fileName(name))
{
    setObjectName(QStringLiteral("F_ReportDesign"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The catalogue and the template have to be ready before buildUi: it fills the Catalogue list
    // from the first, and the scroll area sizes the canvas from the second.
    m_catalogue = catalogueFor(folder, m_name);
    // Reading and saving ask for their paths separately, so m_path must not be taken for the file
    // that was opened.
    const QString found = findPath(folder, m_name);
    m_path = writablePath(folder, m_name);
    QString error;
    if (QFileInfo::exists(found)) {
        if (!loadFile(found, m_t, &error)) {
            tp::Msg::Warning(error + QStringLiteral("\n将新建一个同名模板。"));
            // Drops whatever the failed load left behind. No bands are added on this path, so the
            // selection made below has to cope with an empty list.
            m_t = Template{};
        }
    } else {
        // a new template of that name: a page and the bands a document usually has
        m_t.description = QFileInfo(m_name).completeBaseName();
        if (folder.compare(QLatin1String("BarCode"), Qt::CaseInsensitive) == 0) {
            m_t.labels.enabled = true;
            // One 40 by 30 mm label without margins, filled from top to bottom by a single data
            // band of 30 mm. Other folders get four bands instead, 62 mm high in all.
            m_t.pageSize = QSizeF(40, 30);
            m_t.margins = QMarginsF();
            m_t.bands = {Band{QStringLiteral("data"), QStringLiteral("labels"), 30, {}}};
        } else
            m_t.bands = {Band{QStringLiteral("reportHeader"), QString(), 30, {}}, Band{QStringLiteral("header"), QString(), 6, {}},
                         Band{QStringLiteral("data"), QStringLiteral("lines"), 6, {}}, Band{QStringLiteral("summary"), QString(), 20, {}}};
    }
    setWindowTitle(QStringLiteral("报表设计 - ") + m_name);
    buildUi();
    // Needs the controls made by buildUi. The first band is then selected without an item, or -1
    // when the template has no bands.
    loadPage();
    select(m_t.bands.isEmpty() ? -1 : 0, -1);
    resize(1100, 720);
}

// Returns only when the designer is closed. The result of exec is dropped, so a caller cannot tell
// from here whether the template was saved.
void TReportDesigner::editTemplate(const QString& folder, const QString& name, QWidget* parent)
{
    TReportDesigner dlg(folder, name, parent);
    dlg.exec();
}

void TReportDesigner::buildUi()
{
    ToolBar1 = new QToolBar(this);
    // Returns the action so that the callers that want a shortcut can set it in the same
    // statement.
    auto act = [this](const char* name, const QString& text, auto slot) {
        QAction* a = ToolBar1->addAction(text, this, slot);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    act("actSave", QStringLiteral("保存"), [this] { save(); })->setShortcut(QKeySequence::Save);
    act("actPreview", QStringLiteral("预览"), [this] { preview(); });
    ToolBar1->addSeparator();
    const struct {
        const char* name;
        Item::Kind kind;
    } adds[] = {{"actAddText", Item::Kind::Text},   {"actAddUpperMoney", Item::Kind::UpperMoney}, {"actAddLine", Item::Kind::Line},
                {"actAddRect", Item::Kind::Rect},   {"actAddImage", Item::Kind::Image},           {"actAddBarcode", Item::Kind::Barcode}};
    for (const auto& a : adds) {
        // The lambda takes a copy because it outlives both the loop and the adds array. It may
        // name Canvas, which is created further down, since it runs only when the action is
        // triggered. The cross cursor stays until placeAt takes it away.
        const Item::Kind k = a.kind;
        act(a.name, kindTitle(k), [this, k] {
            armPlacement(k);
            Canvas->setCursor(Qt::CrossCursor);
        });
    }
    act("actDeleteItem", QStringLiteral("删除项目"), [this] { deleteItem(); })->setShortcut(QKeySequence::Delete);
    ToolBar1->addSeparator();
    act("actAddBand", QStringLiteral("增加区域"), [this] { addBand(); });
    act("actDeleteBand", QStringLiteral("删除区域"), [this] { deleteBand(); });
    ToolBar1->addSeparator();
    act("actClose", QStringLiteral("退出"), [this] { reject(); });

    Canvas = new TReportCanvas(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(Canvas);
    // The canvas keeps its own size inside the scroll area, so changed() has to resize it when the
    // page or the bands change.
    scroll->setWidgetResizable(false);
    scroll->setBackgroundRole(QPalette::Dark);

    auto* side = new QWidget(this);
    auto* sv = new QVBoxLayout(side);

    auto* pageBox = new QGroupBox(QStringLiteral("纸张"), side);
    auto* pf = new QFormLayout(pageBox);
    Description = new QLineEdit(pageBox);
    Description->setObjectName(QStringLiteral("Description"));
    PageW = mmBox(pageBox, "PageW");
    PageH = mmBox(pageBox, "PageH");
    PageLandscape = new QCheckBox(QStringLiteral("横向"), pageBox);
    PageLandscape->setObjectName(QStringLiteral("PageLandscape"));
    MarginL = mmBox(pageBox, "MarginL", 100);
    MarginT = mmBox(pageBox, "MarginT", 100);
    MarginR = mmBox(pageBox, "MarginR", 100);
    MarginB = mmBox(pageBox, "MarginB", 100);
    PagePrinter = new QLineEdit(pageBox);
    PagePrinter->setObjectName(QStringLiteral("PagePrinter"));
    PageCopies = new QSpinBox(pageBox);
    PageCopies->setObjectName(QStringLiteral("PageCopies"));
    PageCopies->setRange(1, 99);
    pf->addRow(QStringLiteral("说明："), Description);
    auto* size = new QHBoxLayout;
    size->addWidget(PageW);
    size->addWidget(PageH);
    size->addWidget(PageLandscape);
    pf->addRow(QStringLiteral("宽×高："), size);
    auto* margins = new QHBoxLayout;
    for (QWidget* w : {MarginL, MarginT, MarginR, MarginB}) margins->addWidget(w);
    pf->addRow(QStringLiteral("边距(左上右下)："), margins);
    pf->addRow(QStringLiteral("打印机："), PagePrinter);
    pf->addRow(QStringLiteral("份数："), PageCopies);
    LabelsOn = new QCheckBox(QStringLiteral("条码纸"), pageBox);
    LabelsOn->setObjectName(QStringLiteral("LabelsOn"));
    LabelW = mmBox(pageBox, "LabelW");
    LabelH = mmBox(pageBox, "LabelH");
    LabelColumns = new QSpinBox(pageBox);
    LabelColumns->setObjectName(QStringLiteral("LabelColumns"));
    LabelColumns->setRange(1, 3);
    LabelGapX = mmBox(pageBox, "LabelGapX", 50);
    LabelGapY = mmBox(pageBox, "LabelGapY", 50);
    auto* lab = new QGridLayout;
    lab->addWidget(LabelsOn, 0, 0);
    lab->addWidget(LabelColumns, 0, 1);
    lab->addWidget(new QLabel(QStringLiteral("枚/行"), pageBox), 0, 2);
    lab->addWidget(LabelW, 1, 0);
    lab->addWidget(LabelH, 1, 1);
    lab->addWidget(LabelGapX, 2, 0);
    lab->addWidget(LabelGapY, 2, 1);
    pf->addRow(QStringLiteral("标签："), lab);
    sv->addWidget(pageBox);

    auto* bandBox = new QGroupBox(QStringLiteral("区域"), side);
    auto* bf = new QFormLayout(bandBox);
    BandType = new QComboBox(bandBox);
    BandType->setObjectName(QStringLiteral("BandType"));
    // The caption is shown and the type is kept as item data, so loadSelection can look an entry
    // up by type and bandEdited can read it back without translating the caption.
    for (int i = 0; i < 6; ++i) BandType->addItem(QString::fromUtf8(BandTypeTitles[i]), QString::fromLatin1(BandTypes[i]));
    BandSource = new QComboBox(bandBox);
    BandSource->setObjectName(QStringLiteral("BandSource"));
    for (const char* s : Sources) BandSource->addItem(QString::fromLatin1(s), QString::fromLatin1(s));
    BandHeight = mmBox(bandBox, "BandHeight");
    bf->addRow(QStringLiteral("类型："), BandType);
    bf->addRow(QStringLiteral("数据："), BandSource);
    bf->addRow(QStringLiteral("高度："), BandHeight);
    sv->addWidget(bandBox);

    auto* itemBox = new QGroupBox(QStringLiteral("项目"), side);
    auto* itf = new QFormLayout(itemBox);
    ItemKind = new QLabel(itemBox);
    ItemKind->setObjectName(QStringLiteral("ItemKind"));
    ItemX = mmBox(itemBox, "ItemX");
    ItemY = mmBox(itemBox, "ItemY");
    ItemW = mmBox(itemBox, "ItemW");
    ItemH = mmBox(itemBox, "ItemH");
    ItemText = new QLineEdit(itemBox);
    ItemText->setObjectName(QStringLiteral("ItemText"));
    ItemFormat = new QLineEdit(itemBox);
    ItemFormat->setObjectName(QStringLiteral("ItemFormat"));
    ItemFormat->setPlaceholderText(QStringLiteral("0.00"));
    ItemSize = new QDoubleSpinBox(itemBox);
    ItemSize->setObjectName(QStringLiteral("ItemSize"));
    ItemSize->setRange(4, 72);
    ItemSize->setKeyboardTracking(false);
    ItemBold = new QCheckBox(QStringLiteral("粗体"), itemBox);
    ItemBold->setObjectName(QStringLiteral("ItemBold"));
    ItemAlign = new QComboBox(itemBox);
    ItemAlign->setObjectName(QStringLiteral("ItemAlign"));
    ItemAlign->addItem(QStringLiteral("左对齐"), "left");
    ItemAlign->addItem(QStringLiteral("居中"), "center");
    ItemAlign->addItem(QStringLiteral("右对齐"), "right");
    ItemFrame = new QCheckBox(QStringLiteral("边框"), itemBox);
    ItemFrame->setObjectName(QStringLiteral("ItemFrame"));
    ItemSymbology = new QComboBox(itemBox);
    ItemSymbology->setObjectName(QStringLiteral("ItemSymbology"));
    for (const char* s : Symbologies) ItemSymbology->addItem(QString::fromLatin1(s), QString::fromLatin1(s));
    ItemShowText = new QCheckBox(QStringLiteral("显示条码文字"), itemBox);
    ItemShowText->setObjectName(QStringLiteral("ItemShowText"));
    itf->addRow(QStringLiteral("类型："), ItemKind);
    auto* pos = new QGridLayout;
    pos->addWidget(ItemX, 0, 0);
    pos->addWidget(ItemY, 0, 1);
    pos->addWidget(ItemW, 1, 0);
    pos->addWidget(ItemH, 1, 1);
    itf->addRow(QStringLiteral("位置/大小："), pos);
    itf->addRow(QStringLiteral("内容："), ItemText);
    itf->addRow(QStringLiteral("数字格式："), ItemFormat);
    auto* font = new QHBoxLayout;
    font->addWidget(ItemSize);
    font->addWidget(ItemBold);
    font->addWidget(ItemFrame);
    itf->addRow(QStringLiteral("字号："), font);
    itf->addRow(QStringLiteral("对齐："), ItemAlign);
    auto* bc = new QHBoxLayout;
    bc->addWidget(ItemSymbology);
    bc->addWidget(ItemShowText);
    itf->addRow(QStringLiteral("条码："), bc);
    sv->addWidget(itemBox);

    Catalogue = new QListWidget(side);
    Catalogue->setObjectName(QStringLiteral("Catalogue"));
    for (const QString& v : m_catalogue.variables) Catalogue->addItem(QStringLiteral("[%1]").arg(v));
    for (const QString& f : m_catalogue.lineFields) Catalogue->addItem(QStringLiteral("[%1]").arg(f));
    // A field that is also a line field is skipped here, or it would be listed twice.
    for (const QString& f : m_catalogue.issuedFields)
        if (!m_catalogue.lineFields.contains(f)) Catalogue->addItem(QStringLiteral("[%1]").arg(f));
    for (const QString& f : m_catalogue.memberFields) Catalogue->addItem(QStringLiteral("[%1]").arg(f));
    for (const char* b : {"[PAGE]", "[PAGES]", "[ROW]", "[COUNT]", "[SUM(zje)]"}) Catalogue->addItem(QString::fromLatin1(b));
    Catalogue->setToolTip(QStringLiteral("双击把变量或字段插入当前项目的内容"));
    // List entries already carry their brackets, so the text can go into the item as it stands.
    connect(Catalogue, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { insertName(i->text()); });
    sv->addWidget(new QLabel(QStringLiteral("可用的变量和字段："), side));
    sv->addWidget(Catalogue, 1);
    LabelUnknown = new QLabel(side);
    LabelUnknown->setObjectName(QStringLiteral("LabelUnknown"));
    LabelUnknown->setWordWrap(true);
    LabelUnknown->setStyleSheet(QStringLiteral("color: red"));
    sv->addWidget(LabelUnknown);

    auto* split = new QSplitter(this);
    split->addWidget(scroll);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(ToolBar1);
    v->addWidget(split, 1);

    // Signals are connected only after the controls exist and have their ranges and entries. Setup
    // changes values itself: setRange(1, 3) lifts LabelColumns from 0 to 1, and the first entry
    // added to a combo becomes current. Connected earlier, pageEdited would run on half-built
    // controls and overwrite the loaded template.
    for (QDoubleSpinBox* b : {PageW, PageH, MarginL, MarginT, MarginR, MarginB, LabelW, LabelH, LabelGapX, LabelGapY})
        connect(b, &QDoubleSpinBox::valueChanged, this, &TReportDesigner::pageEdited);
    for (QCheckBox* c : {PageLandscape, LabelsOn}) connect(c, &QCheckBox::toggled, this, &TReportDesigner::pageEdited);
    connect(LabelColumns, &QSpinBox::valueChanged, this, &TReportDesigner::pageEdited);
    connect(PageCopies, &QSpinBox::valueChanged, this, &TReportDesigner::pageEdited);
    // Text fields report when editing ends and not on each key. Setting their text from code does
    // not raise this signal, which is why insertName calls itemEdited itself.
    for (QLineEdit* e : {Description, PagePrinter}) connect(e, &QLineEdit::editingFinished, this, &TReportDesigner::pageEdited);
    connect(BandType, &QComboBox::currentIndexChanged, this, &TReportDesigner::bandEdited);
    connect(BandSource, &QComboBox::currentIndexChanged, this, &TReportDesigner::bandEdited);
    connect(BandHeight, &QDoubleSpinBox::valueChanged, this, &TReportDesigner::bandEdited);
    for (QDoubleSpinBox* b : {ItemX, ItemY, ItemW, ItemH, ItemSize})
        connect(b, &QDoubleSpinBox::valueChanged, this, &TReportDesigner::itemEdited);
    for (QLineEdit* e : {ItemText, ItemFormat}) connect(e, &QLineEdit::editingFinished, this, &TReportDesigner::itemEdited);
    for (QCheckBox* c : {ItemBold, ItemFrame, ItemShowText}) connect(c, &QCheckBox::toggled, this, &TReportDesigner::itemEdited);
    connect(ItemAlign, &QComboBox::currentIndexChanged, this, &TReportDesigner::itemEdited);
    connect(ItemSymbology, &QComboBox::currentIndexChanged, this, &TReportDesigner::itemEdited);
}

// The selected item, or null when there is none or the index is out of range. The pointer leads
// into the band's list, so it must not be kept across an append, insert or removal.
Item* TReportDesigner::item()
{
    Band* b = band();
    return b && m_item >= 0 && m_item < b->items.size() ? &b->items[m_item] : nullptr;
}

// select stores its indexes unchecked; the range tests here and in item() are where -1 or an index
// past the end turns into null. Code that changes the selected band or item therefore starts by
// testing for null or checking the index.
Band* TReportDesigner::band() { return m_band >= 0 && m_band < m_t.bands.size() ? &m_t.bands[m_band] : nullptr; }

void TReportDesigner::loadPage()
{
    // Setting a control raises the same signal as a user's edit. Without this flag, filling PageW
    // would call pageEdited while PageH still shows 0, and that 0 would replace the page height in
    // m_t before it was loaded.
    m_loading = true;
    Description->setText(m_t.description);
    PageW->setValue(m_t.pageSize.width());
    PageH->setValue(m_t.pageSize.height());
    PageLandscape->setChecked(m_t.landscape);
    MarginL->setValue(m_t.margins.left());
    MarginT->setValue(m_t.margins.top());
    MarginR->setValue(m_t.margins.right());
    MarginB->setValue(m_t.margins.bottom());
    PagePrinter->setText(m_t.printer);
    PageCopies->setValue(m_t.copies);
    LabelsOn->setChecked(m_t.labels.enabled);
    LabelW->setValue(m_t.labels.labelWidth);
    LabelH->setValue(m_t.labels.labelHeight);
    LabelColumns->setValue(m_t.labels.columns);
    LabelGapX->setValue(m_t.labels.gapX);
    LabelGapY->setValue(m_t.labels.gapY);
    m_loading = false;
}

// Copies the selected band and item into the panel and disables the controls that have nothing to
// edit. It must run after each change of selection or of the item's rectangle, because itemEdited
// later writes the whole panel back and would restore old values.
void TReportDesigner::loadSelection()
{
    m_loading = true;
    const Band* b = band();
    for (QWidget* w : std::initializer_list<QWidget*>{BandType, BandSource, BandHeight}) w->setEnabled(b);
    if (b) {
        // findData gives -1 for a value that is not in the list; qMax then shows the first entry
        // instead of a blank combo.
        BandType->setCurrentIndex(qMax(0, BandType->findData(b->type)));
        BandSource->setCurrentIndex(qMax(0, BandSource->findData(b->source)));
        BandHeight->setValue(b->height);
    }
    const Item* it = item();
    for (QWidget* w : std::initializer_list<QWidget*>{ItemX, ItemY, ItemW, ItemH, ItemText, ItemFormat, ItemSize, ItemBold,
                                                      ItemAlign, ItemFrame, ItemSymbology, ItemShowText})
        w->setEnabled(it);
    if (it) {
        ItemKind->setText(kindTitle(it->kind));
        ItemX->setValue(it->rect.x());
        ItemY->setValue(it->rect.y());
        ItemW->setValue(it->rect.width());
        ItemH->setValue(it->rect.height());
        ItemText->setText(it->text);
        ItemFormat->setText(it->format);
        ItemSize->setValue(it->fontSize);
        ItemBold->setChecked(it->bold);
        ItemAlign->setCurrentIndex(qMax(0, ItemAlign->findData(it->align)));
        ItemFrame->setChecked(it->frame);
        ItemSymbology->setCurrentIndex(qMax(0, ItemSymbology->findData(it->symbology)));
        ItemShowText->setChecked(it->showText);
    } else {
        // Only the kind and the text are emptied. The other controls are disabled but keep the
        // last item's values, which go nowhere because itemEdited returns when no item is
        // selected.
        ItemKind->clear();
        ItemText->clear();
    }
    m_loading = false;
}

// Pass -1 for i to select a band alone, or -1 for both to select nothing. This repaints but does
// not call changed(), since the template itself is untouched.
void TReportDesigner::select(int b, int i)
{
    m_band = b;
    m_item = i;
    loadSelection();
    Canvas->update();
}

// Has to follow each change to m_t: it lists the unknown names again, fits the canvas to the new
// page and band sizes, and repaints.
void TReportDesigner::changed()
{
    const QStringList unknown = unknownNames();
    LabelUnknown->setText(unknown.isEmpty() ? QString()
                                            : QStringLiteral("模板中有数据里没有的名称，打印为空：") +
                                                  QStringLiteral("[%1]").arg(unknown.join(QStringLiteral("] ["))));
    Canvas->resize(Canvas->sizeHint());
    Canvas->update();
}

// One handler serves all the page controls and copies every one of them, whichever was edited. A
// new page setting needs a line both here and in loadPage; with only this half, the first edit
// would replace the loaded value with the control's initial one.
void TReportDesigner::pageEdited()
{
    if (m_loading) return;
    m_t.description = Description->text();
    m_t.pageSize = QSizeF(PageW->value(), PageH->value());
    m_t.landscape = PageLandscape->isChecked();
    // QMarginsF takes left, top, right, bottom, the same order in which the boxes stand in the
    // panel.
    m_t.margins = QMarginsF(MarginL->value(), MarginT->value(), MarginR->value(), MarginB->value());
    m_t.printer = PagePrinter->text().trimmed();
    m_t.copies = PageCopies->value();
    m_t.labels = LabelSheet{LabelsOn->isChecked(), LabelW->value(), LabelH->value(), LabelColumns->value(), LabelGapX->value(),
                            LabelGapY->value()};
    changed();
}

// Rewrites type, source and height together. A new height shifts the bands below, and changed()
// resizes the canvas to match.
void TReportDesigner::bandEdited()
{
    Band* b = band();
    if (m_loading || !b) return;
    b->type = BandType->currentData().toString();
    b->source = BandSource->currentData().toString();
    b->height = BandHeight->value();
    changed();
}

// Copies the whole item panel, so a change of font size writes the position again too. Hence the
// panel must show the current rectangle before this runs, which moveItem sees to.
void TReportDesigner::itemEdited()
{
    Item* it = item();
    if (m_loading || !it) return;
    it->rect = QRectF(ItemX->value(), ItemY->value(), ItemW->value(), ItemH->value());
    it->text = ItemText->text();
    it->format = ItemFormat->text().trimmed();
    it->fontSize = ItemSize->value();
    it->bold = ItemBold->isChecked();
    it->align = ItemAlign->currentData().toString();
    it->frame = ItemFrame->isChecked();
    it->symbology = ItemSymbology->currentData().toString();
    it->showText = ItemShowText->isChecked();
    changed();
}

void TReportDesigner::placeAt(int b, const QPointF& mm)
{
    // Placement ends before the index is tested, so a refused position also leaves the mode and
    // restores the cursor.
    m_placing = false;
    Canvas->unsetCursor();
    if (b < 0 || b >= m_t.bands.size()) return;
    Item it;
    it.kind = m_placeKind;
    // Snaps to the same half-millimetre grid as dragging: 12.3 becomes qRound(24.6) / 2 = 12.5. A
    // click on the caption strip, say 2 mm above the band, has y = -2 and is brought to 0.
    const QPointF at(qMax(0.0, qRound(mm.x() * 2) / 2.0), qMax(0.0, qRound(mm.y() * 2) / 2.0));
    switch (m_placeKind) {
    // A height of 0 makes the line horizontal, 40 mm long.
    case Item::Kind::Line: it.rect = QRectF(at, QSizeF(40, 0)); break;
    case Item::Kind::Barcode:
        it.rect = QRectF(at, QSizeF(30, 12));
        // In the BarCode folder a new barcode starts with the field most likely wanted there;
        // elsewhere its text is left for the user, who can type at once because ItemText gets the
        // focus below.
        it.text = m_folder.compare(QLatin1String("BarCode"), Qt::CaseInsensitive) == 0 ? QStringLiteral("[条码]") : QString();
        break;
    case Item::Kind::Image: it.rect = QRectF(at, QSizeF(20, 12)); break;
    default: it.rect = QRectF(at, QSizeF(40, 5)); it.text = m_placeKind == Item::Kind::Text ? QStringLiteral("文本") : QString();
    }
    m_t.bands[b].items.append(it);
    // The new item is last in its band, so it is drawn on top and its index is the size less one.
    select(b, int(m_t.bands[b].items.size()) - 1);
    changed();
    ItemText->setFocus();
}

void TReportDesigner::moveItem(const QPointF& topLeft)
{
    Item* it = item();
    if (!it) return;
    it->rect.moveTopLeft(topLeft);
    // Brings the position boxes up to date during a drag. The loading flag keeps them from calling
    // itemEdited in the middle of it.
    loadSelection();
    changed();
}

void TReportDesigner::deleteItem()
{
    Band* b = band();
    if (!b || m_item < 0 || m_item >= b->items.size()) return;
    b->items.removeAt(m_item);
    // Later items have moved down by one, so keeping m_item would silently select the next one.
    select(m_band, -1);
    changed();
}

void TReportDesigner::addBand()
{
    bool ok = false;
    QStringList titles;
    for (const char* t : BandTypeTitles) titles << QString::fromUtf8(t);
    // The list is not editable, so the answer is one of the titles and indexOf below finds it.
    // Entry 3, the data band, is offered first.
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("增加区域"), QStringLiteral("区域类型："), titles, 3, false, &ok);
    if (!ok) return;
    Band nb;
    nb.type = QString::fromLatin1(BandTypes[titles.indexOf(chosen)]);
    // A new data band is given a source to match the template: labels on a label sheet, lines
    // elsewhere. Bands of other types keep the default.
    if (nb.type == QLatin1String("data")) nb.source = m_t.labels.enabled ? QStringLiteral("labels") : QStringLiteral("lines");
    // The band goes right below the selected one, or at the end when none is selected: with band 1
    // selected it becomes band 2.
    const int at = m_band < 0 ? int(m_t.bands.size()) : m_band + 1;
    m_t.bands.insert(at, nb);
    select(at, -1);
    changed();
}

void TReportDesigner::deleteBand()
{
    if (!band()) return;
    // Asks only when items would be lost with the band; an empty one goes at once.
    if (!m_t.bands[m_band].items.isEmpty() && !tp::Msg::Question(QStringLiteral("删除这个区域和其中的全部项目吗？"))) return;
    m_t.bands.removeAt(m_band);
    // Selects the band that moved into the gap, or the new last one. Deleting band 2 of three
    // gives min(2, 1) = 1, and deleting the only band gives min(0, -1) = -1, which is no
    // selection.
    select(qMin(m_band, int(m_t.bands.size()) - 1), -1);
    changed();
}

void TReportDesigner::insertName(const QString& name)
{
    if (!item()) return;
    ItemText->insert(name);
    // Inserting from code does not end the edit, so the new text is copied into the item here.
    itemEdited();
}

// True as soon as one placeholder in the text is neither built in nor in the catalogue. Variables
// have to match as spelled, while line, issued and member fields match in any case, so a field zje
// also accepts [ZJE].
bool TReportDesigner::isUnknown(const Item& it) const
{
    if (m_catalogue.variables.isEmpty() && m_catalogue.lineFields.isEmpty()) return false; // a template we know nothing of
    for (const QString& n : placeholders(it.text)) {
        if (isBuiltinName(n) || m_catalogue.variables.contains(n)) continue;
        auto has = [&](const QStringList& l) {
            for (const QString& f : l)
                if (f.compare(n, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        if (!has(m_catalogue.lineFields) && !has(m_catalogue.issuedFields) && !has(m_catalogue.memberFields)) return true;
    }
    return false;
}

// isUnknown judges an item as a whole, so each name is tried alone in a copy of the item. For the
// text [a] [b] with only b missing, [a] passes and b alone is reported. Names come out once each,
// in template order.
QStringList TReportDesigner::unknownNames() const
{
    QStringList out;
    for (const Band& b : m_t.bands)
        for (const Item& it : b.items)
            if (isUnknown(it)) {
                Item one = it;
                for (const QString& n : placeholders(it.text)) {
                    one.text = QStringLiteral("[%1]").arg(n);
                    if (isUnknown(one) && !out.contains(n)) out << n;
                }
            }
    return out;
}

// A failed write shows the error and returns false; m_t is untouched and the dialog stays open, so
// the user can try again.
bool TReportDesigner::save()
{
    QString error;
    if (!saveFile(m_path, m_t, &error)) {
        tp::Msg::Warning(error);
        return false;
    }
    tp::Msg::Info(QStringLiteral("保存完成！"), QStringLiteral("系统信息"));
    return true;
}

void TReportDesigner::preview()
{
    // Prints from m_t as it stands, so edits can be seen before they are saved.
    tp::report::show(m_t, sampleData(m_catalogue, m_t.labels.enabled), this);
}

// ---------------------------------------------------------------- 报表设计

TF_Report::TF_Report(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Report"));
    setWindowTitle(QStringLiteral("报表设计"));
    setModal(true);
    // The order is tied to templateOf: caption i belongs to button i + 1, and each has to name the
    // same document there. The loop below expects exactly fifteen.
    const char* const captions[] = {"入库单",   "采购退货单", "销售单", "销售退货单", "销售换货单",
                                    "采购订单", "调拔单",     "报损单", "报溢单",     "付款单",
                                    "收款单",   "销售订单",   "客户借货单", "维修取机单", "维修登记单"};
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 15; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        // Push buttons in a dialog are auto-default, so without this Enter could open a template
        // by itself.
        b->setAutoDefault(false);
        b->setMinimumSize(110, 36);
        const int n = i + 1;
        // n is copied because the loop variable is gone when the click comes. templateOf is called
        // at the click and not here, so a report name set in U_Public after this window was built
        // still counts.
        connect(b, &QPushButton::clicked, this, [this, n] { TReportDesigner::editTemplate(QStringLiteral("report"), templateOf(n), this); });
        // Three to a row: button 8 has i = 7 and stands in row 2, column 1, counting from 0.
        grid->addWidget(b, i / 3, i % 3);
        m_buttons.append(b);
    }
}

// Maps a button number, counted from 1, to a template name. The first four come from U_Public and
// can change at run time; the rest are fixed.
QString TF_Report::templateOf(int button)
{
    switch (button) {
    case 1: return U_Public::CgjhReportName;
    case 2: return U_Public::CgthReportName;
    case 3: return U_Public::PfxsReportName;
    case 4: return U_Public::XsthReportName;
    default: break;
    }
    static const char* const fixed[] = {"xshhd", "cgdd", "dbd", "bsd", "byd", "fkd", "skd", "xsdd", "khjh", "Wxjs1", "Wxdj"};
    // Keeps the index inside the eleven fixed names: button 5 reads entry 0 and button 15 entry
    // 10. Other numbers give an empty name.
    if (button < 5 || button > 15) return {};
    return fileName(QString::fromLatin1(fixed[button - 5]));
}
