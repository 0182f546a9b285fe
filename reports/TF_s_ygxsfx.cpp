/*
 * Reports what each employee sold, in total, line by line and as commission. runQuery turns the
 * shared criteria into SQL conditions and goes one of three ways: a grouped select folded into one
 * row per employee, a paged list of lines, or runCommission. The last joins four selects in memory
 * by employee name, lets reports::commission work out the amount and keeps the commission mode in
 * tczt, which runDetail reads to decide whether the row has goods lines to show. employeeFilter is
 * used on all three ways, so that they agree on who counts.
 */
#include "TF_s_ygxsfx.h"

#include "ReportSql.h"
#include "SalesSql.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using tp::FieldType;
using U_Public::QuotedStr;

namespace {

// The handler criterion serves as the choice of employee; the constructor changes its label to say
// so.
TQueryForm::Setup ygxsfxSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_s_ygxsfx");
    s.caption = QStringLiteral("员工销售能力分析");
    s.criteria = TQueryForm::Dates | TQueryForm::Branch | TQueryForm::Handler | TQueryForm::Category;
    return s;
}



} // namespace

// The tabs have to be added in the order of the tab constants, because runQuery, tabChanged and
// runDetail compare the index with them.
TF_s_ygxsfx::TF_s_ygxsfx(QWidget* parent) : TQueryForm(ygxsfxSetup(), parent)
{
    DateTimePicker1->setDate(QDate::currentDate());
    // The label is found by its text, so this has no effect if the base form's wording changes.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QStringLiteral("经办人：")) l->setText(QStringLiteral("员工名称："));

    const int sum = addTab(QStringLiteral("员工销售汇总"), QStringLiteral("DBGridEh8"), QStringLiteral("ClientDataSet4"));
    declareSummary(sum, {{"ygmc", FieldType::String, 50}, {"ygid", FieldType::String, 20}, {"xssl", FieldType::Float},
                         {"xsje", FieldType::Currency}, {"thsl", FieldType::Float},     {"thje", FieldType::Currency},
                         {"zje", FieldType::Currency},  {"zsl", FieldType::Float},      {"cb", FieldType::Currency},
                         {"lr", FieldType::Currency}});
    grid(sum)->setColumns({{"ygmc", "员工名称", 100},
                           {"xssl", "销售数量", 70, FooterValueType::Sum},
                           {"xsje", "销售总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                           {"thsl", "退货数量", 70, FooterValueType::Sum},
                           {"thje", "退货总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                           {"zsl", "数量合计", 70, FooterValueType::Sum},
                           {"zje", "金额合计", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                           {"cb", "销售成本", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                           {"lr", "销售利润", 90, FooterValueType::Sum, {}, ColumnKind::Money}});

    const int lines = addTab(QStringLiteral("员工销售明细"), QStringLiteral("DBGridEh2"), QStringLiteral("ClientDataSet2"));
    grid(lines)->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                             {"Date_Time", "日期", 130, FooterValueType::Count},
                             {"DW_Name", "客户名称", 120},
                             {"Personnel_Name", "员工名称", 80},
                             {"W_Name", "仓库名称", 80},
                             {"P_ID", "商品编码", 90},
                             {"P_Name", "商品名称", 140},
                             {"T_P_Unit", "单位", 40},
                             {"dj", "单价", 70, FooterValueType::None, {}, ColumnKind::Money},
                             {"dzl", "折扣率", 50},
                             {"sl", "销售数量", 70, FooterValueType::Sum},
                             {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                             {"lr", "利润", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                             {"ch", "串号", 120, FooterValueType::None, {}, ColumnKind::Serial},
                             {"bz", "备注", 120}});

    const int tc = addTab(QStringLiteral("员工销售提成"), QStringLiteral("DBGridEh1"), QStringLiteral("ClientDataSet1"));
    // tczt has no grid column. It carries the employee's commission mode with the row for
    // runDetail.
    declareSummary(tc, {{"ygmc", FieldType::String, 50}, {"ygid", FieldType::String, 20}, {"xsje", FieldType::Currency},
                        {"xslr", FieldType::Currency}, {"tcms", FieldType::String, 50}, {"tcje", FieldType::Currency},
                        {"bz", FieldType::String, 200}, {"tczt", FieldType::Integer}});
    grid(tc)->setColumns({{"ygmc", "员工名称", 100},
                          {"xsje", "销售总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                          {"xslr", "销售利润", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                          {"tcms", "提成模式", 160},
                          {"tcje", "提成金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                          {"bz", "说明", 200}});
    addDetail(tc, QStringLiteral("员工名称："), QStringLiteral("员工提成明细(只显示按商品销售提成明细)"), QStringLiteral("DBGridEh3"),
              QStringLiteral("ClientDataSet3"));
    for (QPushButton* b : page(tc)->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("导出")) {
            b->setText(QStringLiteral("导出明细"));
            b->setObjectName(QStringLiteral("Label6"));
        }
    detailGrid(tc)->setColumns({{"P_ID", "商品编号", 90, FooterValueType::StaticText, "记录数："},
                                {"P_Name", "商品名称", 140, FooterValueType::Count},
                                {"P_Unit", "单位", 40},
                                {"dj", "单价", 70, FooterValueType::None, {}, ColumnKind::Money},
                                {"sl", "数量", 70, FooterValueType::Sum},
                                {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                                {"tcje", "提成金额", 90, FooterValueType::Sum, {}, ColumnKind::Money}});
    for (int t = 0; t < tabCount(); ++t) grid(t)->setFrozenCols(2);
    detailGrid(tc)->setFrozenCols(2);
    finishSetup();
}

// The text starts with "and", so it can only follow an existing where condition. The column is a
// parameter because the movements, the document heads and the summary rows each hold the name in a
// column of their own. A chosen employee is not tested for Personnel_Stop here.
QString TF_s_ygxsfx::employeeFilter(const QString& column) const
{
    // "所有员工" counts the active employees only: lines without a handler stay out
    if (AdvComboBox_jbr->currentIndex() > 0) return handlerFilter(column);
    return QStringLiteral(" and %1 in (select Personnel_Name from PersonnelBasic where Personnel_Stop=0)").arg(column);
}

// The category is disabled, not cleared, so the choice is still there on return to the other tabs;
// runCommission does not read it.
void TF_s_ygxsfx::tabChanged(int tab)
{
    // the commission takes no goods category
    AdvEditBtn_splx->setEnabled(tab != TabCommission);
    if (SpeedButton3) SpeedButton3->setEnabled(tab != TabCommission);
}

void TF_s_ygxsfx::runQuery(int tab)
{
    if (tab == TabCommission) {
        runCommission();
        return;
    }
    // These conditions are shared by both tabs below. The kinds are left out because the summary
    // tests them plainly and the lines through unindexed().
    const QString criteria = periodFilter(QStringLiteral("StockChange.Date_Time")) + categoryFilter(QStringLiteral("PartBasic.P_Specifications")) +
                             employeeFilter(QStringLiteral("StockChange.Personnel_Name")) + branchFilter(QStringLiteral("StockChange.Chain_ID"));
    const QString where = QStringLiteral(" and StockChange.zt in (4,5)") + criteria;
    if (tab == TabSummary) {
        // The select gives up to two rows per employee, one for each kind, and foldQuery merges
        // them on ygmc. As an example of the sums, 2 pieces at 50 with dzl 0.9 and a cost of 30
        // make je 90, cb 60 and lr 30. movementsFrom() already has a where condition, so the
        // criteria can begin with "and".
        const QString sql = QStringLiteral("select ") + reports::handlerShown(QStringLiteral("StockChange.Personnel_Name")) +
                            QStringLiteral(" as ygmc,StockChange.zt,sum(StockChange.sl) as sl,"
                                           "sum(StockChange.sl*StockChange.dzl*StockChange.dj) as je,sum(StockChange.cb*StockChange.sl) as cb,"
                                           "sum(StockChange.sl*StockChange.dzl*StockChange.dj)-sum(StockChange.cb*StockChange.sl) as lr") +
                            reports::movementsFrom() + where + QStringLiteral(" group by StockChange.Personnel_Name,StockChange.zt");
        foldQuery(tab, sql, reports::signedSalesRule(QStringLiteral("ygmc"), QStringLiteral("ygmc")));
        return;
    }
    // a chain's year of lines is more than one answer carries: newest first, a page at a time
    loadPages(tab,
              QStringLiteral("select StockChange.Auto_ID,StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,PartBasic.P_Name,"
                             "StockChange.T_P_Unit,StockChange.dzl,StockChange.Dj,StockChange.sl,"
                             "StockChange.dj*StockChange.sl*StockChange.dzl as zje,"
                             "(StockChange.dj*StockChange.dzl-StockChange.cb)*StockChange.sl as lr,StockChange.Date_Time,StockChange.U_Name,"
                             "StockChange.W_Name,StockChange.DW_Name,StockChange.Personnel_Name,StockChange.bz,StockChange.ch"),
              // the kinds tested on the period's rows read newest first by the date's index, not by the
              // kind's (every sale; SqlFunctions.h)
              reports::movementsFrom() + QStringLiteral(" and unindexed(StockChange.zt) in (4,5)") + criteria,
              reports::newestMovementsFirst(), linesTotals());
}

// Gives the count and sums of the lines from the summary rows, or an empty text where these cannot
// answer. The filters are called with a dummy column just to see whether they return a condition,
// so its name does not matter.
QString TF_s_ygxsfx::linesTotals() const
{
    // the staff summary has no goods and no branch: with either chosen, the aggregate of the lines
    if (!reports::readSummaries || !categoryFilter(QStringLiteral("x")).isEmpty() || !branchFilter(QStringLiteral("x")).isEmpty()) return {};
    // The conditions have to match those of the lines in runQuery, that is period, kinds and
    // employee, or the totals would not belong to the rows listed.
    return QStringLiteral("select sum(s.n) as n,sum(s.sl) as sl,%1 as zje,%2 as lr from ")
               .arg(reports::summaryMoney(QStringLiteral("je")), reports::summaryMoney(QStringLiteral("je-cb"))) +
           reports::summaryRows(reports::Level::Staff, DateTimePicker1->date(), DateTimePicker2->date()) +
           QStringLiteral(" where s.zt in (4,5)") + employeeFilter(QStringLiteral("s.Personnel_Name"));
}

// All four selects finish before the shown dataset is closed, so a failure in any of them leaves
// the former rows standing. The staff select decides which rows appear: an employee without sales
// still gets one, with zeros.
void TF_s_ygxsfx::runCommission()
{
    const bool branch = AdvComboBox_fd->currentIndex() > 0;
    tp::ClientDataSet staff, sales, goods, tiers;
    // The condition 1=1 lets each optional one begin with "and". The branch is matched by
    // Chain_Name here, while the sales and goods selects use branchFilter on Chain_ID.
    if (!U_Public::Select_SQL(QStringLiteral("select Personnel_Tc,Personnel_Tc_Je,Personnel_Name,Personnel_id from PersonnelBasic where 1=1") +
                                  (AdvComboBox_jbr->currentIndex() > 0 ? handlerFilter(QStringLiteral("Personnel_Name"))
                                                                       : QStringLiteral(" and Personnel_Stop=0")) +
                                  (branch ? QStringLiteral(" and Chain_Name=") + QuotedStr(AdvComboBox_fd->currentText()) : QString()),
                              staff))
        return;
    // Amount and profit come from the document heads: ys_je 500, yh_je 20 and xs_cb 300 give ze
    // 480 and lr 180. The summary tab adds up movement lines instead, so its figures need not be
    // the same.
    if (!U_Public::Select_SQL(QStringLiteral("select PJ_CK.Personnel_Name,sum(PJ_CK.ys_je-PJ_CK.yh_je) as ze,"
                                             "sum(PJ_CK.ys_je-PJ_CK.yh_je-PJ_CK.xs_cb) as lr from PJ_CK where PJ_CK.Dj_zt in (1,2)") +
                                  periodFilter(QStringLiteral("PJ_CK.Date_Time")) + employeeFilter(QStringLiteral("PJ_CK.Personnel_Name")) +
                                  branchFilter(QStringLiteral("PJ_CK.Chain_ID")) + QStringLiteral(" group by PJ_CK.Personnel_Name"),
                              sales))
        return;
    if (!U_Public::Select_SQL(QStringLiteral("select StockChange.Personnel_Name,sum(StockChange.tcje) as tcje from StockChange "
                                             "where StockChange.zt in (4,5)") +
                                  periodFilter(QStringLiteral("StockChange.Date_Time")) +
                                  employeeFilter(QStringLiteral("StockChange.Personnel_Name")) +
                                  branchFilter(QStringLiteral("StockChange.Chain_ID")) + QStringLiteral(" group by StockChange.Personnel_Name"),
                              goods))
        return;
    // the tiers in their order of first amount, so the first that matches is the same on every run
    if (!U_Public::Select_SQL(QStringLiteral("select Tc_JE,Tc_bz,Personnel_Name,Tc_SX,Tc_XX from Personnel_Tc order by Tc_SX"), tiers))
        return;

    QHash<QString, QList<reports::CommissionTier>> tiersOf;
    // Rows are appended in the order read, so each employee's list keeps the order by Tc_SX. The
    // values are given by position, as Tc_SX, Tc_XX, Tc_JE and Tc_bz, which is not the order of
    // the select.
    for (int r = 0; r < tiers.RecordCount(); ++r)
        tiersOf[tiers.cellAt(r, tiers.FieldIndex(QStringLiteral("Personnel_Name"))).toString()].append(
            {reports::cellNumber(tiers.cellAt(r, tiers.FieldIndex(QStringLiteral("Tc_SX")))), reports::cellNumber(tiers.cellAt(r, tiers.FieldIndex(QStringLiteral("Tc_XX")))),
             reports::cellNumber(tiers.cellAt(r, tiers.FieldIndex(QStringLiteral("Tc_JE")))), tiers.cellAt(r, tiers.FieldIndex(QStringLiteral("Tc_bz"))).toString()});
    // Each of the two selects is grouped by Personnel_Name, so a name leads to at most one row.
    // The name is the only link between the four results; Personnel_id is not used for it.
    const QHash<QString, int> salesOf = reports::rowsBy(sales, QStringLiteral("Personnel_Name"));
    const QHash<QString, int> goodsOf = reports::rowsBy(goods, QStringLiteral("Personnel_Name"));

    tp::ClientDataSet& s = *dataSet(TabCommission);
    DBGridEh* g = grid(TabCommission);
    // Painting stays off while the rows are appended one by one. A return added between here and
    // the call that turns it on again would leave the grid frozen.
    g->setUpdatesEnabled(false);
    s.setIndexName(QString());
    if (s.Active()) s.Close();
    s.CreateDataSet();
    for (int r = 0; r < staff.RecordCount(); ++r) {
        const QString name = staff.cellAt(r, staff.FieldIndex(QStringLiteral("Personnel_Name"))).toString();
        const int mode = staff.cellAt(r, staff.FieldIndex(QStringLiteral("Personnel_Tc"))).toInt();
        // A name missing from the sales or goods result keeps these zeros.
        double ze = 0, lr = 0, tc = 0;
        if (const auto it = salesOf.constFind(name); it != salesOf.constEnd()) {
            ze = reports::cellNumber(sales.cellAt(*it, sales.FieldIndex(QStringLiteral("ze"))));
            lr = reports::cellNumber(sales.cellAt(*it, sales.FieldIndex(QStringLiteral("lr"))));
        }
        if (const auto it = goodsOf.constFind(name); it != goodsOf.constEnd())
            tc = reports::cellNumber(goods.cellAt(*it, goods.FieldIndex(QStringLiteral("tcje"))));
        // Amount, profit and goods commission all go in whatever the mode is, and an employee
        // without tiers passes an empty list.
        const reports::Commission c = reports::commission(
            mode, ze, lr, reports::cellNumber(staff.cellAt(r, staff.FieldIndex(QStringLiteral("Personnel_Tc_Je")))), tc, tiersOf.value(name));
        s.Append();
        s.FieldByName(QStringLiteral("ygmc")).setAsString(name);
        s.FieldByName(QStringLiteral("ygid")).setAsString(QString());
        s.FieldByName(QStringLiteral("xsje")).setAsFloat(ze);
        s.FieldByName(QStringLiteral("xslr")).setAsFloat(lr);
        s.FieldByName(QStringLiteral("tcms")).setAsString(c.tcms);
        // tp::Currency counts in ten-thousandths, so 12.34567 is stored as 123457, that is
        // 12.3457. Rounding rather than cutting off keeps a product just below a whole number from
        // losing a unit.
        s.FieldByName(QStringLiteral("tcje")).setAsCurrency(tp::Currency::fromRaw(qint64(std::llround(c.tcje * 10000))));
        s.FieldByName(QStringLiteral("bz")).setAsString(c.bz);
        s.FieldByName(QStringLiteral("tczt")).setAsInteger(mode);
        s.Post();
    }
    // The detail follows the current row, so the first one is selected before showDetail runs.
    s.First();
    g->setUpdatesEnabled(true);
    showDetail(TabCommission);
}

void TF_s_ygxsfx::runDetail(int tab)
{
    if (tab != TabCommission) return;
    tp::ClientDataSet& s = *dataSet(tab);
    // only an employee paid by goods has goods lines
    if (s.FieldByName(QStringLiteral("tczt")).AsInteger() != 1) {
        // Emptying both the number and the dataset keeps the lines of the employee shown before
        // from standing under this one.
        detailNumber(tab)->clear();
        detailDataSet(tab)->Close();
        return;
    }
    const QString name = s.FieldByName(QStringLiteral("ygmc")).AsString();
    detailNumber(tab)->setText(name);
    U_Public::Select_SQL(QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,StockChange.dj,StockChange.sl,"
                                        "StockChange.dj*StockChange.sl as zje,StockChange.tcje") +
                             reports::movementsFrom() + QStringLiteral(" and StockChange.zt in (4,5) and StockChange.Personnel_Name=") +
                             QuotedStr(name) + periodFilter(QStringLiteral("StockChange.Date_Time")),
                         *detailDataSet(tab));
}
