/*
 * Works out a profit statement with one query and shows it as a fixed tree. kTree gives the lines
 * their labels and parents, kFigures gives the sourced lines their SQL, and both use the same line
 * numbers. figuresSql turns kFigures into one select; runQuery reads its single row, adds up the
 * group lines and hands the amounts to setLine. That keeps the text which lineText and Export
 * read, and updates the tree. The tree's rows must exist before the first query, because setLine
 * writes into them.
 */
#include "F_Money_Jyqk.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/SpreadsheetReader.h"
#include "protocol/Exception.h"
#include "server_access/MsgService.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

TQueryForm::Setup statementSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_Money_Jyqk");
    s.caption = QStringLiteral("经营情况表(利润表)");
    s.criteria = TQueryForm::Dates;
    return s;
}

struct Line {
    const char* label;
    int parent; // -1: top
};

// A parent stands before its children, because the constructor hangs each line on an item it has
// already made. The index is also the line number in kFigures and in runQuery's sums, so inserting
// a line means renumbering those too.
const Line kTree[TF_Money_Jyqk::kLines] = {
    {"收入类", -1},      {"销售收入", 0},      {"商品类收入", 0},   {"报溢收入", 2},   {"成本调价收入", 2},
    {"进货退货差价", 2}, {"其它收入", 0},      {"会员充值", 0},     {"维修收入", 0},   {"支出类", -1},
    {"销售成本", 9},     {"商品类支出", 9},    {"商品报损支出", 11}, {"成本调价支出", 11}, {"销售退货差价", 11},
    {"费用支出", 9},     {"维修成本", 9},      {"利润", -1},
};

// The sourced lines: the line, the summed expression, its rows and their period column.
struct Figure {
    // Index into kTree, and the n of the result column l<n>.
    int line;
    const char* sum;
    // Has to end in a where condition, 1=1 if there is no other, because the period filter is
    // appended straight to it.
    const char* from;
    const char* period;
};

const Figure kFigures[] = {
    {1, "YS_je - YH_je - FK_Czk", "pj_ck where dj_zt in (1, 2)", "Date_Time"},
    {3, "dj * sl", "StockChange where zt=10", "Date_Time"},
    {4, "(y_cb - h_cb) * sl", "CB_Change where y_cb > h_cb", "Date_Time"},
    {5, "(dj - cb) * abs(sl)", "StockChange where zt=3", "Date_Time"},
    {6, "je", "Fy_Sr_jl where zt=1", "rq"},
    {7, "M_M_Money", "M_Money where 1=1", "M_DataTime"},
    {8, "Wxjl_Qj_je", "Wxjl where 1=1", "Wxjl_Qj_Qjrq"},
    {10, "XS_CB", "pj_ck where dj_zt<>3", "Date_Time"},
    {12, "dj * abs(sl)", "StockChange where zt=9", "Date_Time"},
    {13, "(h_cb - y_cb) * sl", "CB_Change where y_cb < h_cb", "Date_Time"},
    {15, "je", "Fy_Sr_jl where zt=0", "rq"},
    // the cost of the route that repaired it; route 0 costs nothing here
    {16, "case Wxjl_Wxzt when 1 then Wxjl_Fh_cb when 2 then Wxjl_Wg_cb else 0 end", "Wxjl where 1=1", "Wxjl_Qj_Qjrq"},
};

} // namespace

TF_Money_Jyqk::TF_Money_Jyqk(QWidget* parent) : TQueryForm(statementSetup(), parent)
{
    SpeedButton12->hide(); // the statement is exported, not printed
    // the export shows the statement's two columns in the spreadsheet program
    disconnect(SpeedButton10, nullptr, this, nullptr);
    // Connected after the disconnect, which would otherwise drop this slot as well.
    connect(SpeedButton10, &QPushButton::clicked, this, &TF_Money_Jyqk::Export);
    // a tab of the query window, its grid giving way to the tree
    const int tab = addTab(QStringLiteral("经营情况表"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS"));
    grid(tab)->hide();

    TreeList1 = new QTreeWidget(page(tab));
    TreeList1->setObjectName(QStringLiteral("TreeList1"));
    TreeList1->setColumnCount(2);
    TreeList1->setHeaderLabels({QStringLiteral("科目名称"), QStringLiteral("累计发生金额")});
    TreeList1->header()->resizeSection(0, 180);
    TreeList1->header()->resizeSection(1, 100);
    TreeList1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page(tab)->layout()->addWidget(TreeList1);
    for (int i = 0; i < kLines; ++i) {
        const Line& l = kTree[i];
        m_items[i] = l.parent < 0 ? new QTreeWidgetItem(TreeList1) : new QTreeWidgetItem(m_items[size_t(l.parent)]);
        // The row starts at ￥0.00 and keeps that if the first query fails.
        setLine(i, tp::Currency());
    }
    TreeList1->expandAll();
    resize(520, 560);
    DateTimePicker1->setDate(QDate::currentDate());
    finishSetup();
    // the statement opens computed, for today
    Query();
}

QString TF_Money_Jyqk::lineText(int line) const { return m_texts.at(size_t(line)); }

void TF_Money_Jyqk::setLine(int line, tp::Currency amount)
{
    const QString label = QString::fromUtf8(kTree[line].label);
    const QString shown = QStringLiteral("￥") + amount.rounded(2).toString(2);
    // Export splits the text at its first semicolon, so a label may not contain one.
    m_texts[size_t(line)] = label + QLatin1Char(';') + shown;
    m_items[size_t(line)]->setText(0, label);
    m_items[size_t(line)]->setText(1, shown);
}

void TF_Money_Jyqk::Export()
{
    QList<QStringList> rows;
    for (const QString& t : m_texts) rows << QStringList{t.section(QLatin1Char(';'), 0, 0), t.section(QLatin1Char(';'), 1).left(15)};
    try {
        tp::ShowInSpreadsheet({QStringLiteral("科目名称"), QStringLiteral("累计发生金额")}, rows);
    } catch (const tp::Exception&) {
        tp::Msg::Info(QStringLiteral("您没有安装Excell,不能进行导入操作"), tp::Msg::CaptionQuestion);
        return;
    }
    tp::Msg::Info(QStringLiteral("导出完成！"));
}

QString TF_Money_Jyqk::figuresSql() const
{
    QStringList columns;
    for (const Figure& f : kFigures)
        columns << QStringLiteral("(select coalesce(sum(%1), 0) from %2%3) as l%4")
                       .arg(QString::fromLatin1(f.sum), QString::fromLatin1(f.from), periodFilter(QString::fromLatin1(f.period)))
                       .arg(f.line);
    return QStringLiteral("select ") + columns.join(QStringLiteral(", "));
}

void TF_Money_Jyqk::runQuery(int)
{
    tp::ClientDataSet figures;
    // On failure the amounts of the previous query stay in the tree.
    if (!U_Public::Select_SQL(figuresSql(), figures) || figures.IsEmpty()) return;
    std::array<tp::Currency, kLines> a{};
    for (const Figure& f : kFigures)
        a[size_t(f.line)] = figures.FieldByName(QStringLiteral("l%1").arg(f.line)).AsCurrency();
    // Inner groups are added before the groups that contain them. With a[1]=100, a[3]=20, a[5]=5,
    // a[10]=60, a[12]=10, a[15]=15 and the rest 0: a[2]=25, a[0]=125, a[11]=10, a[9]=85 and the
    // profit a[17]=40.
    a[2] = a[3] + a[4] + a[5];
    a[0] = a[1] + a[2] + a[6] + a[7] + a[8];
    a[14] = tp::Currency(); // no source
    a[11] = a[12] + a[13] + a[14];
    a[9] = a[10] + a[11] + a[15] + a[16];
    a[17] = a[0] - a[9];
    for (int i = 0; i < kLines; ++i) setLine(i, a[size_t(i)]);
}
