/*
 * Gathers one operator's sales for a period and turns them into three printable reports. The two
 * condition builders supply the where clauses, statistics() runs three queries with them and puts
 * the results into data[0..2], and shiftLayout() supplies a page template for the receipt style in
 * use. Template and data are then laid out into m_docs, which feed both the preview tabs and
 * print(), so printing never queries again. The constructor sets the period and calculates once
 * before the window appears. The tab order, the ShiftReport values and the indexes of data,
 * Preview and m_docs must stay in step.
 */
#include "F_jb.h"
#include "F_Form1.h"
#include "F_dl_zt.h"
#include "U_Pos.h"
#include "client_shell/printing/ReportPreview.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pos {

using U_Public::QuotedStr;
using namespace tp::report;

namespace {


// Positions and sizes are in the unit of the template's page size, measured from the left margin
// and the top of the band that holds the item. Square brackets in t are placeholders that the
// layout fills from ReportData.
Item text(double x, double y, double w, double h, const QString& t, const QString& align = QStringLiteral("left"), double size = 9,
          bool bold = false, const QString& format = {})
{
    Item i;
    i.kind = Item::Kind::Text;
    i.rect = QRectF(x, y, w, h);
    i.text = t;
    i.align = align;
    i.fontSize = size;
    i.bold = bold;
    i.format = format;
    return i;
}

// source names the row table that the band reads. It must equal the key under which statistics()
// inserts the table, here "lines"; bands that need only variables leave it empty.
Band band(const char* type, double height, const QList<Item>& items, const QString& source = {})
{
    Band b;
    b.type = QString::fromLatin1(type);
    b.height = height;
    b.items = items;
    b.source = source;
    return b;
}

// One column of a goods table. A summed column also gets a total in the summary band, and an empty
// format prints the value as it comes.
struct Column {
    const char* field;
    const char* title;
    double width;
    const char* format;
    bool summed;
};

} // namespace

// The result is a bare condition for a where clause whose query gives PJ_CK the alias h. Values
// pass through QuotedStr, so a quote in the operator's name cannot end the literal. The
// three-argument arg() substitutes in one pass, so a "%2" inside a name stays as it is, and the %
// in 'LS%' has no digit after it and is left alone.
QString shiftHeads(const QString& op, const QDateTime& from, const QDateTime& to)
{
    return QStringLiteral("h.Dj_zt=1 and h.id like 'LS%' and h.U_Name=%1 and h.Date_Time>=%2 and h.Date_Time<=%3")
        .arg(QuotedStr(op), QuotedStr(from.toString(kStamp)), QuotedStr(to.toString(kStamp)));
}

// It embeds the head condition, so a query using it must join StockChange as a with PJ_CK as h.
// Sharing that condition keeps the goods reports on the same sales as the totals.
QString shiftRows(const QString& op, const QDateTime& from, const QDateTime& to)
{
    return QStringLiteral("a.zt=4 and ") + shiftHeads(op, from, to);
}

QStringList shiftMenuChoices()
{
    // These captions are also the keys that shiftMenuRange() compares. A new caption without a
    // branch there would give today's period.
    return {QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("本周"), QStringLiteral("本月"), QStringLiteral("本年"), QStringLiteral("所有")};
}

// Starts from today for both ends and moves what the choice requires; an unknown choice therefore
// means today. For the week, dayOfWeek() counts Monday as 1: on a Wednesday (3) the start moves by
// 1 - 3 = -2 days, to Monday. The choice for everything starts with the year 2000, so older sales
// stay out.
void shiftMenuRange(const QString& choice, const QDate& today, QDateTime& from, QDateTime& to)
{
    QDate first = today, last = today;
    if (choice == QStringLiteral("昨天")) first = last = today.addDays(-1);
    else if (choice == QStringLiteral("本周")) first = today.addDays(1 - today.dayOfWeek());
    else if (choice == QStringLiteral("本月")) first = QDate(today.year(), today.month(), 1);
    else if (choice == QStringLiteral("本年")) first = QDate(today.year(), 1, 1);
    else if (choice == QStringLiteral("所有")) first = QDate(2000, 1, 1);
    from = QDateTime(first, QTime(0, 0, 0));
    // The conditions compare with <=, so the last second of the day has to be the end; midnight
    // would drop that day's sales.
    to = QDateTime(last, QTime(23, 59, 59));
}

void fillShiftMenu(QMenu* menu, const std::function<void(const QDateTime&, const QDateTime&)>& picked)
{
    for (const QString& c : shiftMenuChoices()) {
        // The range is worked out when the entry is chosen, not when the menu is filled, so a
        // window left open past midnight still uses the right day. The lambda holds its own copies
        // of the caption and the callback, and the connection ends with the menu.
        QObject::connect(menu->addAction(c), &QAction::triggered, menu, [c, picked] {
            QDateTime from, to;
            shiftMenuRange(c, QDate::currentDate(), from, to);
            picked(from, to);
        });
    }
}

// Read from the settings at each call, so a changed style takes effect with the next statistics.
int receiptStyle() { return U_Public::SysSetupIni().ReadInteger(QStringLiteral("F_xp"), QStringLiteral("RadioButton1"), 1); }

// Builds the whole template for one report. An unknown style returns before t is reset, so the
// caller's template is then untouched and must not be used.
bool shiftLayout(ShiftReport report, int style, Template& t)
{
    enum Width { Ordinary, W76, W58 };
    Width w;
    if (style == 1) w = W76;
    else if (style == 3) w = W58;
    else if (style == 0 || style == 2) w = Ordinary;
    else return false;
    t = Template();
    // The usable width is the page width less both side margins: 76 - 4 = 72, 58 - 4 = 54 and 210
    // - 20 = 190. The widths in each column list below add up to exactly this value, so widening
    // one column means narrowing another.
    const double content = w == W76 ? 72 : w == W58 ? 54 : 190;
    if (w == Ordinary) {
        t.pageSize = QSizeF(210, 297);
        t.margins = QMarginsF(10, 10, 10, 10);
    } else {
        t.pageSize = QSizeF(w == W76 ? 76 : 58, 200);
        t.margins = QMarginsF(2, 2, 2, 2);
    }
    const double small = w == Ordinary ? 10 : 8;
    const char* title = report == ShiftReport::Totals ? "交班统计" : report == ShiftReport::Summary ? "销售汇总" : "销售明细";
    QList<Item> head{text(0, 0, content, 8, QString::fromUtf8(title), QStringLiteral("center"), 12, true)};
    // y is the running height of the report head. The title takes 8, the lines start at 9, and
    // each call of line() adds 5, so y ends as the height the band needs.
    double y = 9;
    auto line = [&](const QString& s) {
        head << text(0, y, content, 5, s, QStringLiteral("left"), small);
        y += 5;
    };
    if (w == Ordinary)
        line(report == ShiftReport::Totals ? QStringLiteral("交班时间：[时间1]至[时间2]") : QStringLiteral("当班时间：[时间1]至[时间2]"));
    else {
        line(QStringLiteral("当班时间：[时间1]"));
        line(QStringLiteral("至 [时间2]"));
    }
    line(QStringLiteral("收银员：[收银员]"));
    if (report == ShiftReport::Totals) {
        const bool narrow = w == W58;
        // The second part of each pair is a variable name that statistics() must insert under the
        // same spelling. The label may differ from it, as with the one that prints 其它1.
        QList<std::pair<QString, QString>> rows{{narrow ? QStringLiteral("应收:") : QStringLiteral("应收金额:"), QStringLiteral("应收金额")},
                                                {narrow ? QStringLiteral("实收:") : QStringLiteral("实收金额:"), QStringLiteral("实收金额")},
                                                {narrow ? QStringLiteral("优惠:") : QStringLiteral("优惠金额:"), QStringLiteral("优惠金额")}};
        if (w != Ordinary) rows.append({narrow ? QStringLiteral("数量:") : QStringLiteral("销售数量:"), QStringLiteral("销售数量")});
        rows += QList<std::pair<QString, QString>>{{QStringLiteral("现金:"), QStringLiteral("现金")},   {QStringLiteral("储值卡:"), QStringLiteral("储值卡")},
                                                   {QStringLiteral("信用卡:"), QStringLiteral("信用卡")}, {QStringLiteral("代金券:"), QStringLiteral("代金券")},
                                                   {QStringLiteral("积分:"), QStringLiteral("积分")},     {QStringLiteral("支付宝:"), QStringLiteral("支付宝")},
                                                   {QStringLiteral("微信:"), QStringLiteral("微信")},     {QStringLiteral("扫呗:"), QStringLiteral("其它1")},
                                                   {QStringLiteral("其它:"), QStringLiteral("其它2")}};
        y += 2;
        for (const auto& [label, var] : rows) line(label + u'[' + var + u']');
        // The totals are one band without a row source. On the ordinary page the head lines end at
        // 19, the gap makes 21 and twelve rows bring y to 81, so the band is 83 high.
        t.bands = {band("reportHeader", y + 2, head)};
        return true;
    }
    // From here on the report is a table. The field names must be columns of the matching query in
    // statistics(): the summary has zsl for its quantity, the sales lines have sl.
    QList<Column> cols;
    if (report == ShiftReport::Summary) {
        if (w == Ordinary) cols = {{"P_ID", "商品编号", 35, "", false}, {"P_Name", "商品名称", 75, "", false}, {"P_Unit", "单位", 20, "", false},
                                   {"zsl", "数量", 25, "", true}, {"zje", "总金额", 35, "0.00", true}};
        else if (w == W76) cols = {{"P_Name", "商品名称", 30, "", false}, {"P_Unit", "单位", 10, "", false}, {"zsl", "数量", 12, "", true},
                                   {"zje", "总金额", 20, "0.00", true}};
        else cols = {{"P_Name", "商品名称", 26, "", false}, {"zsl", "数量", 12, "", true}, {"zje", "总金额", 16, "0.00", true}};
    } else {
        if (w == Ordinary) cols = {{"P_ID", "商品编号", 26, "", false}, {"P_Name", "商品名称", 48, "", false}, {"P_Unit", "单位", 14, "", false},
                                   {"sl", "数量", 20, "", true},      {"zje", "总金额", 26, "0.00", true},  {"zhj", "售价", 20, "0.00", false},
                                   {"Dj", "原价", 20, "0.00", false}, {"dzl", "折扣", 16, "0.00", false}};
        else if (w == W76) cols = {{"P_Name", "商品名称", 22, "", false}, {"P_Unit", "单位", 8, "", false}, {"sl", "数量", 10, "", true},
                                   {"zje", "总金额", 16, "0.00", true},  {"zhj", "售价", 16, "0.00", false}};
        else cols = {{"P_Name", "商品名称", 18, "", false}, {"sl", "数量", 10, "", true}, {"zje", "总金额", 13, "0.00", true},
                     {"zhj", "售价", 13, "0.00", false}};
    }
    // The summary band has two rows: the record count at 1, and the column totals at 6.
    QList<Item> titles, cells, sums{text(0, 1, content, 5, QStringLiteral("记录数:[COUNT]"), QStringLiteral("left"), small)};
    double x = 0;
    for (const Column& c : cols) {
        const QString f = QString::fromLatin1(c.field);
        // Text columns go left and figures right. The quantity has no format, so the summed flag
        // is what marks it as a figure.
        const QString align = QString::fromLatin1(c.format).isEmpty() && !c.summed ? QStringLiteral("left") : QStringLiteral("right");
        titles << text(x, 0, c.width, 5, QString::fromUtf8(c.title), align, small, true);
        cells << text(x, 0, c.width, 5, u'[' + f + u']', align, small, false, QString::fromLatin1(c.format));
        // The total takes the x and width of its column, so it stands right under the figures it
        // adds up.
        if (c.summed) sums << text(x, 6, c.width, 5, QStringLiteral("[SUM(%1)]").arg(f), align, small, false, QString::fromLatin1(c.format));
        x += c.width;
    }
    t.bands = {band("reportHeader", y + 1, head), band("header", 6, titles), band("data", 5, cells, QStringLiteral("lines")),
               band("summary", 12, sums, QStringLiteral("lines"))};
    return true;
}

// ---- the statistics ---------------------------------------------------------------------------------

std::function<bool(const Document&)> TF_jb::printer = [](const Document& d) { return printDirect(d); };

// Builds the window, sets the shift's period and shows its figures at once. The calculation comes
// last because it reads the date boxes and writes to the preview labels.
TF_jb::TF_jb(TForm1* form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setObjectName(QStringLiteral("F_jb"));
    setWindowTitle(QStringLiteral("交班统计"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("当班时间："), this));
    auto stamp = [this](const char* name) {
        auto* e = new QDateTimeEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(kStamp);
        return e;
    };
    DateTime1 = stamp("DateTime1");
    DateTime2 = stamp("DateTime2");
    top->addWidget(DateTime1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(DateTime2);
    auto button = [this, top](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, Enter in a date box could press one of these buttons, since a dialog makes
        // its push buttons auto-default.
        b->setAutoDefault(false);
        top->addWidget(b);
        return b;
    };
    Button_tj = button(QStringLiteral("统计"), "Button_tj");
    Button_date = button(QStringLiteral("选择查询时间"), "Button_date");
    Button_dy = button(QStringLiteral("打印"), "Button_dy");
    Button_jb = button(QStringLiteral("交班"), "Button_jb");
    Button_tc = button(QStringLiteral("退出"), "Button_tc");
    root->addLayout(top);
    auto* menu = new QMenu(this);
    fillShiftMenu(menu, [this](const QDateTime& from, const QDateTime& to) {
        setPeriod(from, to);
        statistics();
    });
    Button_date->setMenu(menu);
    Pages = new QTabWidget(this);
    const char* captions[3] = {"综合数据", "销售汇总", "销售明细"};
    for (int i = 0; i < 3; ++i) {
        auto* scroll = new QScrollArea(Pages);
        Preview[i] = new QLabel(scroll);
        Preview[i]->setObjectName(QStringLiteral("Preview%1").arg(i + 1));
        Preview[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The scroll area takes ownership of the label; being resizable, it lets the label follow
        // the size of the report picture.
        scroll->setWidget(Preview[i]);
        scroll->setWidgetResizable(true);
        Pages->addTab(scroll, QString::fromUtf8(captions[i]));
    }
    root->addWidget(Pages, 1);
    connect(Button_tj, &QPushButton::clicked, this, &TF_jb::statistics);
    connect(Button_dy, &QPushButton::clicked, this, &TF_jb::print);
    connect(Button_jb, &QPushButton::clicked, this, &TF_jb::handover);
    connect(Button_tc, &QPushButton::clicked, this, &QDialog::reject);
    // Stays disabled until a statistics run has succeeded, so there is something laid out before
    // printing is offered.
    Button_dy->setEnabled(false);
    // The period starts at the time held in DLsj. If that text does not parse in the kStamp
    // format, the start is midnight today.
    QDateTime start = QDateTime::fromString(DLsj, kStamp);
    if (!start.isValid()) start = QDateTime(QDate::currentDate(), QTime(0, 0));
    setPeriod(start, QDateTime::currentDateTime());
    resize(760, 600);
    statistics();
}

void TF_jb::setPeriod(const QDateTime& from, const QDateTime& to)
{
    DateTime1->setDateTime(from);
    DateTime2->setDateTime(to);
}

// Runs the three queries, fills the report data and lays out all three reports for the current
// operator. It is called by the constructor, the button and the date menu.
void TF_jb::statistics()
{
    tp::BusyCursor busy;
    const QDateTime from = DateTime1->dateTime(), to = DateTime2->dateTime();
    const QString op = U_Public::U_Name;
    tp::ClientDataSet totals;
    const QString heads = shiftHeads(op, from, to), rows = shiftRows(op, from, to);
    // The && chain stops at the first query that fails. coalesce turns the null sum of a period
    // without sales into 0. Goods amounts are price times quantity times discount factor: 10.00 x
    // 3 x 0.9 gives zje 27.00, with zhj 9.00 as the price after discount. The totals come from the
    // sale heads and the goods from the movement rows, so nothing here forces the two to agree.
    const bool ok =
        Select_SQL(QStringLiteral("select coalesce(sum(h.YS_je),0) as ys, coalesce(sum(h.SS_je),0) as ss, coalesce(sum(h.YH_je),0) as yh, "
                                  "coalesce(sum(h.FK_Xj),0) as xj, coalesce(sum(h.FK_Czk),0) as czk, coalesce(sum(h.FK_Xyk),0) as xyk, "
                                  "coalesce(sum(h.FK_Djq),0) as djq, coalesce(sum(h.fk_jf),0) as jf, coalesce(sum(h.FK_Zfb),0) as zfb, "
                                  "coalesce(sum(h.FK_Wx),0) as wx, coalesce(sum(h.FK_Qt1),0) as qt1, coalesce(sum(h.FK_Qt2),0) as qt2 "
                                  "from PJ_CK h where ") + heads,
                   totals) &&
        Select_SQL(QStringLiteral("select a.P_ID, b.P_Name, b.P_Type, b.P_Brand, a.T_P_Unit as P_Unit, sum(a.sl) as zsl, sum(a.dj*a.sl*a.dzl) as zje "
                                  "from StockChange a join PJ_CK h on h.id=a.id join PartBasic b on b.P_ID=a.P_ID where ") +
                       rows + QStringLiteral(" group by a.P_ID, b.P_Name, b.P_Type, a.T_P_Unit, b.P_Brand order by a.P_ID"),
                   CDS_hz) &&
        Select_SQL(QStringLiteral("select a.id, a.Zt, a.Ztsm, a.P_ID, b.P_Name, a.T_P_Unit as P_Unit, a.Dj, a.sl, a.dj*a.dzl as zhj, "
                                  "a.dj*a.sl*a.dzl as zje, a.dzl, a.Date_Time, a.U_Name, a.W_Name, a.DW_Name, a.DW_id, a.Personnel_Name "
                                  "from StockChange a join PJ_CK h on h.id=a.id join PartBasic b on b.P_ID=a.P_ID where ") +
                       rows + QStringLiteral(" order by a.Auto_ID"),
                   CDS_mx);
    // The documents of the previous run stay in place, so the previews keep showing the earlier
    // figures.
    if (!ok) return;
    totals.First();
    auto amount = [&](const char* f) { return moneyOf(totals.FieldByName(QString::fromLatin1(f)).Value()).toString(2); };
    double qty = 0;
    for (CDS_hz.First(); !CDS_hz.Eof(); CDS_hz.Next()) qty += CDS_hz.FieldByName(QStringLiteral("zsl")).AsFloat();
    // The loop above leaves the set at its end; it is rewound before its rows are copied into the
    // report.
    CDS_hz.First();
    QMap<QString, QString> common{{QStringLiteral("时间1"), from.toString(kStamp)}, {QStringLiteral("时间2"), to.toString(kStamp)},
                                  {QStringLiteral("收银员"), op}};
    // Starting from an empty object drops variables and tables of an earlier run.
    data[0] = ReportData();
    data[0].variables = common;
    const std::pair<const char*, const char*> vars[] = {{"应收金额", "ys"}, {"实收金额", "ss"}, {"优惠金额", "yh"}, {"现金", "xj"},
                                                        {"储值卡", "czk"},  {"信用卡", "xyk"},  {"代金券", "djq"},  {"积分", "jf"},
                                                        {"支付宝", "zfb"},  {"微信", "wx"},     {"其它1", "qt1"},   {"其它2", "qt2"}};
    for (const auto& [name, field] : vars) data[0].variables.insert(QString::fromUtf8(name), amount(field));
    // the sales quantity line of the receipt layouts: the quantity sold in the period
    data[0].variables.insert(QStringLiteral("销售数量"), QString::number(qty, 'g', 12));
    data[1] = ReportData();
    data[1].variables = common;
    data[1].sources.insert(QStringLiteral("lines"), RowTable::fromDataSet(CDS_hz));
    data[2] = ReportData();
    data[2].variables = common;
    data[2].sources.insert(QStringLiteral("lines"), RowTable::fromDataSet(CDS_mx));
    // Read once, so the three reports share one style even if the setting changes meanwhile.
    const int style = receiptStyle();
    for (int i = 0; i < 3; ++i) {
        Template t;
        // A style without a layout gives an empty document, which clears the preview and makes
        // print() do nothing.
        m_docs[i] = shiftLayout(ShiftReport(i), style, t) ? tp::report::layout(t, data[i]) : Document();
        showPreview(i);
    }
    Button_dy->setEnabled(true);
}

// An empty document has no page to draw, so the label is cleared; otherwise the picture of an
// earlier run would remain.
void TF_jb::showPreview(int i)
{
    if (m_docs[i].pages.isEmpty()) {
        Preview[i]->clear();
        return;
    }
    Preview[i]->setPixmap(QPixmap::fromImage(renderImage(m_docs[i], 0, 96)));
}

// Prints the stored document of the current tab. Changing the date boxes has no effect on the
// print until the statistics are run again.
void TF_jb::print()
{
    const Document& d = m_docs[Pages->currentIndex()];
    if (d.pages.isEmpty()) return;
    printer(d);
}

// Runs the log-in on top of this window. After a successful one the session's operator and branch
// are read again for the main window's status panes; a cancelled log-in leaves the panes alone.
void TF_jb::handover()
{
    TF_Login login(m_form, this);
    if (login.exec() == QDialog::Accepted && m_form) {
        m_form->setStatusPane(TForm1::PaneOperator, QStringLiteral("操作员：") + U_Public::U_Name);
        m_form->setStatusPane(TForm1::PaneBranch, QStringLiteral("分店名称：") + U_Public::Chain_Name);
    }
    // the window closes whether or not the next operator logged in
    reject();
}

void TF_jb::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace pos
