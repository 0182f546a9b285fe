/*
 * Sums purchases and returns by goods, by category and by supplier, with the movement rows behind
 * each sum as a detail. The figures can come from two sources: the StockChange movements, or the
 * summary rows when summaryQuery returns a statement. Either way the answer has separate rows per
 * kind zt, 2 for purchases and 3 for returns, and a FoldRule merges them into one row per key in
 * the tab's declared summary set. runDetail takes the key from that set and pages through the
 * movements under the conditions of common(). Both statements of a tab must deliver the same field
 * names, because one rule reads either.
 */
#include "TF_P_cghz.h"

#include "ReportSql.h"
#include "SalesSql.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QLabel>

using tp::FieldType;
using U_Public::QuotedStr;

namespace {

// Each criterion asked for here has its filter further down: the period, supplier, warehouse and
// handler in common(), the free text and category in runQuery. A box added here restricts nothing
// until a filter for it is added to the statements.
TQueryForm::Setup cghzSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_P_cghz");
    s.caption = QStringLiteral("采购汇总报表");
    s.detailExport = false;
    s.criteria = TQueryForm::Dates | TQueryForm::Text | TQueryForm::Warehouse | TQueryForm::Handler | TQueryForm::Category;
    s.party = TQueryForm::PartyKind::Supplier;
    s.partyLabel = QStringLiteral("供货商名称：");
    s.partyEditName = QStringLiteral("AdvEditBtn_ghs");
    s.partyHint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    return s;
}

// One layout serves the details of all three tabs, since runDetail loads reports::detailColumns()
// for each of them.
void layDetail(DBGridEh* g)
{
    g->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                   {"Date_Time", "日期", 130, FooterValueType::Count},
                   {"DW_Name", "供货商名称", 120},
                   {"W_Name", "仓库名称", 80},
                   {"P_ID", "商品编码", 90},
                   {"P_Name", "商品名称", 140},
                   {"P_Unit", "单位", 40},
                   {"ch", "串号", 120, FooterValueType::None, {}, ColumnKind::Serial},
                   {"ys", "颜色", 50},
                   {"dj", "进价", 70, FooterValueType::None, {}, ColumnKind::Money},
                   {"sl", "进货数量", 70, FooterValueType::Sum},
                   {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money}});
    g->setFrozenCols(2);
}

// the by-category and by-supplier summaries: in and return sizes, their net
QList<GridColumn> cghzSums(const char* key, const char* title)
{
    // Only the key column differs between the two tabs. The six figures carry the names that both
    // declareSummary calls use, so a renamed field has to be changed there and in the fold rules
    // too.
    return {{key, title, 160, FooterValueType::StaticText, QString()},
            {"jhsl", "进货数量", 70, FooterValueType::Sum},
            {"jhje", "进货总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
            {"thsl", "退货数量", 70, FooterValueType::Sum},
            {"thje", "退货总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
            {"zsl", "数量合计", 70, FooterValueType::Sum},
            {"zje", "金额合计", 90, FooterValueType::Sum, {}, ColumnKind::Money}};
}

} // namespace

TF_P_cghz::TF_P_cghz(QWidget* parent) : TQueryForm(cghzSetup(), parent)
{
    // The order of the entries matters: the box's index is passed as a number to
    // reports::purchaseKindFilter, so 0, 1 and 2 have to go on meaning all, purchases and returns.
    AdvComboBox_djzt = addComboCriterion("AdvComboBox_djzt", QStringLiteral("单据类型："),
                                         {QStringLiteral("所有单据"), QStringLiteral("进货单据"), QStringLiteral("退货单据")});

    const int goods = addTab(QStringLiteral("按商品汇总"), QStringLiteral("DBGridEh2"), QStringLiteral("ClientDataSet1"));
    // These are the fields the fold rule in runQuery writes to, not the fields of the SQL answer:
    // P_ID arrives as spid, P_Name as spmc, T_P_Unit as dw.
    declareSummary(goods, {{"spid", FieldType::String, 50}, {"spmc", FieldType::String, 100}, {"dw", FieldType::String, 20},
                           {"gg", FieldType::String, 50}, {"splx", FieldType::String, 50}, {"jhsl", FieldType::Float},
                           {"thsl", FieldType::Float}, {"dj", FieldType::Currency}, {"zje", FieldType::Currency},
                           {"zsl", FieldType::Float}});
    grid(goods)->setColumns({{"spid", "商品编码", 90, FooterValueType::StaticText, "记录数："},
                             {"spmc", "商品名称", 150, FooterValueType::Count},
                             {"dw", "单位", 40},
                             {"gg", "规格", 80},
                             {"splx", "商品类型", 80},
                             {"jhsl", "进货数量", 70, FooterValueType::Sum},
                             {"thsl", "退货数量", 70, FooterValueType::Sum},
                             {"zsl", "总数量", 70, FooterValueType::Sum},
                             {"dj", "平均单价", 80, FooterValueType::None, {}, ColumnKind::Money},
                             {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money}});
    addDetail(goods, QStringLiteral("商品编号："), QStringLiteral("该商品进退明细"), QStringLiteral("DBGridEh5"), QStringLiteral("CDS_Sphz_mx"));
    addChart(goods, QStringLiteral("Chart1"), QStringLiteral("商品汇总图表"), QStringLiteral("Series1"), QStringLiteral("spmc"));

    const int cat = addTab(QStringLiteral("按商品类型汇总"), QStringLiteral("DBGridEh7"), QStringLiteral("ClientDataSet2"));
    // lxid has no grid column. It holds the category's Child_Num, by which the rows are folded and
    // the detail is selected, so two categories with the same name stay apart.
    declareSummary(cat, {{"splx", FieldType::String, 50}, {"jhsl", FieldType::Float}, {"jhje", FieldType::Currency},
                         {"thsl", FieldType::Float}, {"thje", FieldType::Currency}, {"zsl", FieldType::Float},
                         {"zje", FieldType::Currency}, {"lxid", FieldType::String, 20}});
    grid(cat)->setColumns(cghzSums("splx", "商品类型"));
    addDetail(cat, QStringLiteral("商品类型："), QStringLiteral("该商品进退明细"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Splx_mx"));
    addChart(cat, QStringLiteral("Chart2"), QStringLiteral("商品类型图表"), QStringLiteral("BarSeries1"), QStringLiteral("splx"));

    const int sup = addTab(QStringLiteral("按供货商汇总"), QStringLiteral("DBGridEh3"), QStringLiteral("ClientDataSet3"));
    // ghsid is the counterpart of lxid: the grid shows the supplier's name, while folding and
    // detail go by this id.
    declareSummary(sup, {{"ghsmc", FieldType::String, 200}, {"jhsl", FieldType::Float}, {"jhje", FieldType::Currency},
                         {"thsl", FieldType::Float}, {"thje", FieldType::Currency}, {"zsl", FieldType::Float},
                         {"zje", FieldType::Currency}, {"ghsid", FieldType::String, 20}});
    grid(sup)->setColumns(cghzSums("ghsmc", "供货商名称"));
    addDetail(sup, QStringLiteral("供货商名称："), QStringLiteral("该商品进退明细"), QStringLiteral("DBGridEh4"), QStringLiteral("CDS_Ghshz_mx"));
    addChart(sup, QStringLiteral("Chart3"), QStringLiteral("供货商汇总图表"), QStringLiteral("BarSeries2"), QStringLiteral("ghsmc"));

    // Has to run after the addTab and addDetail calls, as it reaches each tab's grid and detail
    // grid.
    for (int t = 0; t < tabCount(); ++t) {
        grid(t)->setFrozenCols(2);
        layDetail(detailGrid(t));
    }
    finishSetup();
}

// Every column is qualified with StockChange, so this fits only statements that read the table
// under that name; the statements over the summary rows, aliased s, build their conditions
// themselves. Each filter brings its own leading " and ".
QString TF_P_cghz::common() const
{
    return periodFilter(QStringLiteral("StockChange.Date_Time")) + reports::purchaseKindFilter(AdvComboBox_djzt->currentIndex()) +
           partyFilter(QStringLiteral("StockChange.DW_Name")) + warehouseFilter(QStringLiteral("StockChange.W_Name")) +
           handlerFilter(QStringLiteral("StockChange.Personnel_Name"));
}

// The tab's query over the summary rows where its criteria allow (no handler; the goods and
// category tabs no supplier, the supplier tab no goods or category); empty where they do not.
QString TF_P_cghz::summaryQuery(int tab) const
{
    // The filter is called with a dummy column name just to learn whether the box restricts
    // anything: an empty result means it does not. The same trick is used for the category below
    // and in runDetail.
    if (!reports::readSummaries || !handlerFilter(QStringLiteral("x")).isEmpty()) return {};
    const QString party = partyFilter(QStringLiteral("s.DW_Name"));
    const bool goods = tab != TabSupplier;
    // goods is true for the goods and the category tab alike. The conditional splits the test:
    // those two are refused when a supplier is given, the supplier tab when there is free text or
    // a category.
    if (goods ? !party.isEmpty() : !textBlank() || !categoryFilter(QStringLiteral("x")).isEmpty()) return {};
    using reports::summaryMoney;
    // The period goes to summaryRows as two dates, which is why no period condition is added to
    // where.
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    QString where = reports::purchaseKindFilter(AdvComboBox_djzt->currentIndex(), QStringLiteral("s.zt")) + warehouseFilter(QStringLiteral("s.W_Name"));
    // Delivers ghsid, ghsmc, zt, sl and je, the same names as the movement statement for
    // suppliers.
    if (!goods)
        return QStringLiteral("select s.DW_ID as ghsid,s.DW_Name as ghsmc,s.zt,sum(s.asl) as sl,%1 as je from ").arg(summaryMoney(QStringLiteral("aje"))) +
               reports::summaryRows(reports::Level::Party, from, to) + QStringLiteral(" where 1=1") + where + party +
               QStringLiteral(" group by s.DW_ID,s.DW_Name,s.zt");
    // the goods' own columns and criteria are looked up per group (summaries::goodsColumn)
    QString goodsWhere;
    // Kept apart from where because these conditions name PartBasic columns and not columns of s;
    // goodsKept and goodsGroups take them in for the goods concerned.
    if (!textBlank())
        goodsWhere += QStringLiteral(" and ") + textMatches({QStringLiteral("PartBasic.P_ID"), QStringLiteral("PartBasic.P_Name"),
                                                            QStringLiteral("PartBasic.P_NameShort"), QStringLiteral("PartBasic.P_Tm")});
    goodsWhere += categoryFilter(QStringLiteral("PartBasic.P_Specifications"));
    const QString rows = reports::summaryRows(reports::Level::Goods, from, to);
    // Grouping by zt gives each kind its own row, so rksl is filled on kind 2 rows and thsl on
    // kind 3 rows, the other being 0. dj is amount over quantity, 500 over 50 giving 10, and a
    // quantity of 0 gives 0 instead of a division. goodsKept has to supply a complete condition,
    // since the having before it has none.
    if (tab == TabGoods)
        return QStringLiteral("select s.P_ID,%1 as P_Name,%2 as P_Type,%3 as NoteName,s.T_P_Unit,s.zt,"
                              "sum(case when s.zt=2 then s.sl else 0 end) as rksl,sum(case when s.zt=3 then s.asl else 0 end) as thsl,"
                              "case when sum(s.asl)=0 then 0 else %4/sum(s.asl) end as dj,%5 as zje from ")
                   .arg(summaries::goodsColumn(QStringLiteral("P_Name")), summaries::goodsColumn(QStringLiteral("P_Type")),
                        summaries::goodsCategoryName(), summaryMoney(QStringLiteral("ajs")), summaryMoney(QStringLiteral("js"))) +
               rows + QStringLiteral(" where 1=1") + where + QStringLiteral(" group by s.P_ID,s.T_P_Unit,s.zt having ") +
               summaries::goodsKept(goodsWhere);
    // per goods first, then per category, then the category's name: each step over few rows
    const QString perGoods = summaries::goodsGroups(rows, where, QStringLiteral(",s.zt"),
                                                 summaries::goodsColumn(QStringLiteral("P_Specifications")) +
                                                     QStringLiteral(" as lx,sum(s.asl) as asl,sum(s.aje) as aje"),
                                                 goodsWhere);
    // Both pieces go in through a single arg() call, so a percent sign with a digit in the search
    // text inside perGoods is not taken for a placeholder. The left join keeps a group whose lx
    // has no row in Part_Class, with a null name.
    return QStringLiteral("select Part_Class.NoteName as splx,s.zt,Part_Class.Child_Num,sum(s.asl) as sl,%1 as je from "
                          "(select s.lx,s.zt,sum(s.asl) as asl,sum(s.aje) as aje from %2 group by s.lx,s.zt) s "
                          "left join Part_Class on Part_Class.Child_Num=s.lx group by Part_Class.NoteName,s.zt,Part_Class.Child_Num")
        .arg(summaryMoney(QStringLiteral("aje")), perGoods);
}

// The movement statement is built every time and used only when summaryQuery returned nothing. A
// change to a tab's fields or grouping therefore has to be made in both statements, or the result
// would depend on which criteria are set.
void TF_P_cghz::runQuery(int tab)
{
    const QString summary = summaryQuery(tab);
    // These conditions read PartBasic, so they rely on movementsFrom bringing that table in.
    QString where = common() + categoryFilter(QStringLiteral("PartBasic.P_Specifications"));
    if (!textBlank())
        where += QStringLiteral(" and ") + textMatches({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"),
                                                       QStringLiteral("PartBasic.P_NameShort"), QStringLiteral("PartBasic.P_Tm")});
    if (tab == TabGoods) {
        // dj is the average price weighted by quantity: 10 pieces at 5.00 and 30 at 6.00 give 230
        // / 40 = 5.75. The case returns 0 when the quantities add up to 0. With zt in the group
        // by, purchases and returns of the same goods arrive as separate rows.
        const QString sql =
            QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Type,Part_Class.NoteName,StockChange.T_P_Unit,StockChange.zt,"
                           "sum(case when StockChange.zt=2 then StockChange.sl else 0 end) as rksl,"
                           "sum(case when StockChange.zt=3 then abs(StockChange.sl) else 0 end) as thsl,"
                           "case when sum(abs(StockChange.sl))=0 then 0 else sum(StockChange.dj*abs(StockChange.sl))/sum(abs(StockChange.sl)) end as dj,"
                           "sum(StockChange.dj*StockChange.sl) as zje") +
            reports::movementsFrom(true) + where +
            QStringLiteral(" group by StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Type,Part_Class.NoteName,StockChange.T_P_Unit,StockChange.zt");
        // Rows with the same P_ID end up in the row whose spid has that value. copy carries the
        // descriptive fields over, target name first, and terms is indexed by the value of zt, so
        // each kind has its own list of sums.
        FoldRule r;
        r.key = QStringLiteral("P_ID");
        r.kind = QStringLiteral("zt");
        r.targetKey = QStringLiteral("spid");
        r.copy = {{"spmc", "P_Name"}, {"dw", "T_P_Unit"}, {"gg", "P_Type"}, {"splx", "NoteName"}, {"dj", "dj"}};
        // the total is the sum of the lines' amounts, not the shown average price times the quantity
        r.terms[2] = {{"jhsl", "rksl"}, {"zsl", "rksl"}, {"zje", "zje", 1, true}};
        // The factor -1 takes returns off the net quantity while thsl still adds them up: 40
        // bought and 3 returned leave zsl 37.
        r.terms[3] = {{"thsl", "thsl"}, {"zsl", "thsl", -1}, {"zje", "zje", -1, true}};
        r.lastCurrent = true; // the chart fill's walk leaves the last row current
        foldQuery(tab, summary.isEmpty() ? sql : summary, r);
    } else if (tab == TabCategory) {
        // The amount includes dzl, which the goods tab leaves out: 10 pieces at 5.00 with dzl 0.9
        // count as 45 here and as 50 there.
        const QString sql = QStringLiteral("select Part_Class.NoteName as splx,StockChange.zt,Part_Class.Child_Num,"
                                           "sum(abs(StockChange.sl)) as sl,sum(abs(StockChange.sl)*StockChange.dzl*StockChange.dj) as je") +
                            reports::movementsFrom(true) + where +
                            QStringLiteral(" group by Part_Class.NoteName,StockChange.zt,Part_Class.Child_Num");
        // Rows are matched by Child_Num and stored under lxid. Kind 2 goes to jhsl and jhje, kind
        // 3 to thsl and thje, from the sl and je of the statement.
        FoldRule r = inReturnRule(QStringLiteral("Child_Num"), QStringLiteral("lxid"), 2, 3, {"jhsl", "jhje"}, {"thsl", "thje"});
        r.copy = {{"splx", "splx"}};
        r.lastCurrent = true; // the chart fill's walk leaves the last row current
        foldQuery(tab, summary.isEmpty() ? sql : summary, r);
    } else {
        // movementsFrom is called without true here; the two statements that select
        // Part_Class.NoteName pass it, and this one reads no Part_Class column.
        const QString sql = QStringLiteral("select StockChange.DW_ID as ghsid,StockChange.DW_Name as ghsmc,StockChange.zt,"
                                           "sum(abs(StockChange.sl)) as sl,sum(abs(StockChange.sl)*StockChange.dzl*StockChange.dj) as je") +
                            reports::movementsFrom() + where +
                            QStringLiteral(" group by StockChange.DW_ID,StockChange.DW_Name,StockChange.zt");
        // The key has the same name in the answer and in the summary set, so ghsid is given twice.
        FoldRule r = inReturnRule(QStringLiteral("ghsid"), QStringLiteral("ghsid"), 2, 3, {"jhsl", "jhje"}, {"thsl", "thje"});
        r.copy = {{"ghsmc", "ghsmc"}};
        r.lastCurrent = true; // the chart fill's walk leaves the last row current
        foldQuery(tab, summary.isEmpty() ? sql : summary, r);
    }
}

// Takes the key from the current summary row and needs the hidden id fields for it, so the fold
// must have filled them.
void TF_P_cghz::runDetail(int tab)
{
    tp::ClientDataSet& s = *dataSet(tab);
    // key is the SQL condition and shown the text for the label. They differ on the category and
    // supplier tabs, where the name is shown but the id selects.
    QString key, shown;
    if (tab == TabGoods) {
        shown = s.FieldByName(QStringLiteral("spid")).AsString();
        key = QStringLiteral(" and StockChange.P_ID=") + QuotedStr(shown);
    } else if (tab == TabCategory) {
        shown = s.FieldByName(QStringLiteral("splx")).AsString();
        key = QStringLiteral(" and PartBasic.P_Specifications=") + QuotedStr(s.FieldByName(QStringLiteral("lxid")).AsString());
    } else {
        shown = s.FieldByName(QStringLiteral("ghsmc")).AsString();
        key = QStringLiteral(" and StockChange.DW_ID=") + QuotedStr(s.FieldByName(QStringLiteral("ghsid")).AsString());
    }
    detailNumber(tab)->setText(shown);
    // the count and sums of the goods' or category's lines from the summary rows where the
    // criteria allow (the lines' amounts are undiscounted)
    QString totals;
    // totals stays empty on the supplier tab, with a supplier or handler given, or with the
    // summaries switched off.
    if (reports::readSummaries && tab != TabSupplier && partyFilter(QStringLiteral("x")).isEmpty() && handlerFilter(QStringLiteral("x")).isEmpty()) {
        const QString where = reports::purchaseKindFilter(AdvComboBox_djzt->currentIndex(), QStringLiteral("s.zt")) + warehouseFilter(QStringLiteral("s.W_Name"));
        const QString rows = reports::summaryRows(reports::Level::Goods, DateTimePicker1->date(), DateTimePicker2->date());
        // key is written for the movements, so its table prefix is changed for the summary rows:
        // StockChange.P_ID becomes s.P_ID. The category key already names PartBasic. replace()
        // alters the string it is called on, hence the QString(key) copies; key itself is still
        // needed unchanged below.
        totals = QStringLiteral("select sum(s.n) as n,sum(s.sl) as sl,%1 as zje from ").arg(reports::summaryMoney(QStringLiteral("js"))) +
                 (tab == TabGoods ? rows + QStringLiteral(" where 1=1") + QString(key).replace(QStringLiteral("StockChange."), QStringLiteral("s.")) + where +
                                        QStringLiteral(" and ") + summaries::goodsKept(QString())
                                  : summaries::goodsGroups(rows, where, QString(), QStringLiteral("sum(s.n) as n,sum(s.sl) as sl,sum(s.js) as js"),
                                                           QString(key).replace(QStringLiteral("StockChange."), QStringLiteral("PartBasic."))));
    }
    // totals and this statement must describe the same lines: a condition added to common() has to
    // be added to the totals above, or has to keep them empty.
    loadDetailPages(tab, reports::detailColumns(), reports::movementsFrom() + key + common(), totals);
}
