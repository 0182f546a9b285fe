/*
 * Summarises sales and returns on four tabs, by goods, category, customer and employee, with a
 * chart and a list of movements behind each. runQuery has two sources: summaryQuery reads summary
 * rows when the criteria allow it and otherwise returns an empty string, in which case the
 * StockChange movements are grouped directly. Both deliver the same column names to one FoldRule
 * per tab, so they have to be changed together. The fold brings the separate rows for sales (zt 4)
 * and returns (zt 5) onto one row of the tab's data set. runDetail takes its key from the current
 * row of that set and combines it with common for the lines and detailTotals for their totals.
 */
#include "TF_s_xshz.h"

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

TQueryForm::Setup xshzSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_s_xshz");
    s.caption = QStringLiteral("销售汇总报表");
    // The document kind has no flag here; the constructor adds it as AdvComboBox1.
    s.criteria = TQueryForm::Dates | TQueryForm::Text | TQueryForm::Warehouse | TQueryForm::Handler | TQueryForm::Category;
    s.textLabel = QStringLiteral("单据号/商品：");
    s.party = TQueryForm::PartyKind::CustomerMember;
    s.partyLabel = QStringLiteral("客户/会员：");
    s.partyEditName = QStringLiteral("AdvEditBtn2");
    s.partyHint = QStringLiteral("可以输入客户或会员编号、名称、简码查询");
    s.typeListsCustomersOnly = true;
    s.categoryStart = QStringLiteral("商品类型");
    // the goods, category and customer summaries keep their layouts; the employee grid's is not kept
    s.keptLayouts = {QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh7"), QStringLiteral("DBGridEh3")};
    return s;
}

// One layout serves the four detail grids, and only the price title differs. The footers want a
// record count and the sums of sl and zje, which are the figures detailTotals selects as n, sl and
// zje.
void layDetail(DBGridEh* g, const char* priceTitle)
{
    g->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                   {"Date_Time", "日期", 130, FooterValueType::Count},
                   {"DW_Name", "客户/会员", 120},
                   {"W_Name", "仓库名称", 80},
                   {"P_ID", "商品编码", 90},
                   {"P_Name", "商品名称", 140},
                   {"P_Unit", "单位", 40},
                   {"ch", "串号", 120, FooterValueType::None, {}, ColumnKind::Serial},
                   {"ys", "颜色", 50},
                   {"dj", priceTitle, 70, FooterValueType::None, {}, ColumnKind::Money},
                   {"sl", "销售数量", 70, FooterValueType::Sum},
                   {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money}});
}

// the category, customer and employee summaries: sold and returned sizes, net, cost and profit;
// the category grid sums no cost or profit
QList<GridColumn> xshzSums(const char* key, const char* title, bool costSums)
{
    const FooterValueType c = costSums ? FooterValueType::Sum : FooterValueType::None;
    return {{key, title, 160, FooterValueType::StaticText, QString()},
            {"xssl", "销售数量", 70, FooterValueType::Sum},
            {"xsje", "销售总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
            {"thsl", "退货数量", 70, FooterValueType::Sum},
            {"thje", "退货总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
            {"zsl", "数量合计", 70, FooterValueType::Sum},
            {"zje", "金额合计", 90, FooterValueType::Sum, {}, ColumnKind::Money},
            {"cb", "销售成本", 90, c, {}, ColumnKind::Money},
            {"lr", "销售利润", 90, c, {}, ColumnKind::Money}};
}

// The six figures shared by the category and customer sets. The employee set lists its own, with
// zje ahead of zsl, which does no harm because fields are addressed by name.
QList<tp::FieldDef> sumFields()
{
    return {{"xssl", FieldType::Float}, {"xsje", FieldType::Currency}, {"thsl", FieldType::Float},
            {"thje", FieldType::Currency}, {"zsl", FieldType::Float},      {"zje", FieldType::Currency}};
}

} // namespace

// Builds the tabs in the order goods, category, customer, employee. That order gives the indexes
// which the other methods compare with the Tab constants, so a tab inserted in between would shift
// those after it.
TF_s_xshz::TF_s_xshz(QWidget* parent) : TQueryForm(xshzSetup(), parent)
{
    // The chosen index goes to reports::salesKindFilter as a number, so the order of these entries
    // carries meaning and the texts do not.
    AdvComboBox1 = addComboCriterion("AdvComboBox1", QStringLiteral("单据类型："),
                                     {QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据")});
    const QList<tp::FieldDef> money{{"cb", FieldType::Currency}, {"lr", FieldType::Currency}};
    const QString title = QStringLiteral("该商品进退明细");

    const int goods = addTab(QStringLiteral("按商品汇总"), QStringLiteral("DBGridEh2"), QStringLiteral("ClientDataSet1"));
    declareSummary(goods, QList<tp::FieldDef>{{"spid", FieldType::String, 50}, {"spmc", FieldType::String, 100},
                                              {"dw", FieldType::String, 20},   {"gg", FieldType::String, 50},
                                              {"splx", FieldType::String, 50}, {"xssl", FieldType::Float},
                                              {"thsl", FieldType::Float},      {"dj", FieldType::Currency},
                                              {"zje", FieldType::Currency},    {"zsl", FieldType::Float}} + money);
    // dj is an average and has no footer, since averages cannot be added up; the quantities and
    // amounts around it can.
    grid(goods)->setColumns({{"spid", "商品编码", 90, FooterValueType::StaticText, "记录数："},
                             {"spmc", "商品名称", 150, FooterValueType::Count},
                             {"dw", "单位", 40},
                             {"gg", "规格", 80},
                             {"splx", "商品类型", 80},
                             {"xssl", "销售数量", 70, FooterValueType::Sum},
                             {"thsl", "退货数量", 70, FooterValueType::Sum},
                             {"zsl", "总数量", 70, FooterValueType::Sum},
                             {"dj", "平均单价", 80, FooterValueType::None, {}, ColumnKind::Money},
                             {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                             {"cb", "销售成本", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                             {"lr", "销售利润", 90, FooterValueType::Sum, {}, ColumnKind::Money}});
    addDetail(goods, QStringLiteral("商品编号："), title, QStringLiteral("DBGridEh5"), QStringLiteral("CDS_Sphz_mx"));
    addChart(goods, QStringLiteral("Chart1"), QStringLiteral("商品汇总图表"), QStringLiteral("Series1"), QStringLiteral("spmc"));

    const int cat = addTab(QStringLiteral("按商品类型汇总"), QStringLiteral("DBGridEh7"), QStringLiteral("ClientDataSet2"));
    // lxid is stored but has no grid column: runDetail needs it to find the category's movements,
    // because the name shown is not the key. khid does the same for the customer tab.
    declareSummary(cat, QList<tp::FieldDef>{{"splx", FieldType::String, 50}} + sumFields() +
                            QList<tp::FieldDef>{{"lxid", FieldType::String, 20}} + money);
    grid(cat)->setColumns(xshzSums("splx", "商品类型", false));
    addDetail(cat, QStringLiteral("商品类型："), title, QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Lxhz_mx"));
    addChart(cat, QStringLiteral("Chart2"), QStringLiteral("商品汇总图表"), QStringLiteral("BarSeries1"), QStringLiteral("splx"));

    const int cust = addTab(QStringLiteral("按客户汇总"), QStringLiteral("DBGridEh3"), QStringLiteral("ClientDataSet3"));
    declareSummary(cust, QList<tp::FieldDef>{{"khmc", FieldType::String, 200}} + sumFields() +
                             QList<tp::FieldDef>{{"khid", FieldType::String, 20}} + money);
    grid(cust)->setColumns(xshzSums("khmc", "客户名称/会员", true));
    addDetail(cust, QStringLiteral("客户名称："), title, QStringLiteral("DBGridEh4"), QStringLiteral("CDS_Khhz_mx"));
    addChart(cust, QStringLiteral("Chart3"), QStringLiteral("客户汇总图表"), QStringLiteral("BarSeries2"), QStringLiteral("khmc"));

    const int emp = addTab(QStringLiteral("按员工汇总"), QStringLiteral("DBGridEh8"), QStringLiteral("ClientDataSet4"));
    declareSummary(emp, {{"ygmc", FieldType::String, 50}, {"ygid", FieldType::String, 20}, {"xssl", FieldType::Float},
                         {"xsje", FieldType::Currency}, {"thsl", FieldType::Float},     {"thje", FieldType::Currency},
                         {"zje", FieldType::Currency},  {"zsl", FieldType::Float},      {"cb", FieldType::Currency},
                         {"lr", FieldType::Currency}});
    grid(emp)->setColumns(xshzSums("ygmc", "员工名称", true));
    addDetail(emp, QStringLiteral("员工名称："), title, QStringLiteral("DBGridEh9"), QStringLiteral("CDS_Yghz_mx"));
    addChart(emp, QStringLiteral("Chart4"), QStringLiteral("员工汇总图表"), QStringLiteral("BarSeries3"), QStringLiteral("ygmc"));

    // Runs after the four tabs and their details exist, because grid and detailGrid are asked for
    // each of them.
    for (int t = 0; t < tabCount(); ++t) {
        grid(t)->setFrozenCols(2);
        layDetail(detailGrid(t), t == TabCategory ? "销售单价" : "售价");
        detailGrid(t)->setFrozenCols(2);
    }
    finishSetup();
}

// The criteria that apply to the lines of a detail, appended after the key from runDetail.
// detailTotals applies the same period, party, kind, warehouse and handler to the summary rows; a
// criterion added to one has to go into the other, or the totals would no longer belong to the
// lines listed.
QString TF_s_xshz::common(bool byOrder) const
{
    // byOrder: the date and kind kept off SQLite's indexes (SqlFunctions.h), so that the first lines
    // are read in their order instead of every line of the year sorted
    return periodFilter(byOrder ? QStringLiteral("unindexed(StockChange.Date_Time)") : QStringLiteral("StockChange.Date_Time")) +
           partyFilter(QStringLiteral("StockChange.DW_Name")) +
           reports::salesKindFilter(AdvComboBox1->currentIndex(), byOrder ? QStringLiteral("unindexed(StockChange.zt)") : QStringLiteral("StockChange.zt")) +
           warehouseFilter(QStringLiteral("StockChange.W_Name")) + handlerFilter(QStringLiteral("StockChange.Personnel_Name"));
}

// Builds the query for a detail's line count, quantity and amount from the summary rows, so the
// movements need not be added up for them. It returns an empty string when summaries are switched
// off or when the criteria need a column that the tab's level of rows does not serve.
QString TF_s_xshz::detailTotals(int tab, const QString& key) const
{
    if (!reports::readSummaries) return {};
    const QString party = partyFilter(QStringLiteral("s.DW_Name")), handler = handlerFilter(QStringLiteral("s.Personnel_Name"));
    const bool goods = tab == TabGoods || tab == TabCategory;
    // Goods and category allow neither party nor handler, the customer tab allows no handler and
    // the employee tab no party. With a handler entered, for instance, only the employee tab still
    // gets its totals from here.
    if (goods ? !party.isEmpty() || !handler.isEmpty() : tab == TabCustomer ? !handler.isEmpty() : !party.isEmpty()) return {};
    const reports::Level level = goods ? reports::Level::Goods : tab == TabCustomer ? reports::Level::Party : reports::Level::Staff;
    const QString rows = reports::summaryRows(level, DateTimePicker1->date(), DateTimePicker2->date());
    // After the test above, at most one of party and handler is non-empty outside the goods tabs,
    // so joining them adds just the filter that fits the level.
    const QString where = reports::salesKindFilter(AdvComboBox1->currentIndex(), QStringLiteral("s.zt")) + warehouseFilter(QStringLiteral("s.W_Name")) +
                          (goods ? QString() : party + handler);
    // a category's goods looked up per goods (summaries::goodsGroups)
    return QStringLiteral("select sum(s.n) as n,sum(s.sl) as sl,%1 as zje from ").arg(reports::summaryMoney(QStringLiteral("je"))) +
           (tab == TabCategory ? summaries::goodsGroups(rows, where, QString(), QStringLiteral("sum(s.n) as n,sum(s.sl) as sl,sum(s.je) as je"), key)
                               : rows + QStringLiteral(" where 1=1") + key + where);
}

// The tab's query over the summary rows, where its criteria allow: the goods and category tabs
// by goods (no party or handler), the customer tab by party (no goods, category or handler), the
// employee tab by handler (no goods, category or party). Empty where they do not.
QString TF_s_xshz::summaryQuery(int tab) const
{
    if (!reports::readSummaries) return {};
    const bool goods = tab == TabGoods || tab == TabCategory;
    const QString party = partyFilter(QStringLiteral("s.DW_Name")), handler = handlerFilter(QStringLiteral("s.Personnel_Name"));
    // This is stricter than the test in detailTotals: rows by party or handler cannot be narrowed
    // by goods, so on those two tabs a typed text or a chosen category also rules them out.
    // categoryFilter gets a dummy column because only whether its result is empty matters here.
    if (goods ? !party.isEmpty() || !handler.isEmpty()
              : !textBlank() || !categoryFilter(QStringLiteral("x")).isEmpty() || (tab == TabCustomer ? !handler.isEmpty() : !party.isEmpty()))
        return {};
    using reports::summaryMoney;
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    // Kind and warehouse can be filtered at each of the three levels, so they are never a reason
    // to fall back to the movements.
    QString where = reports::salesKindFilter(AdvComboBox1->currentIndex(), QStringLiteral("s.zt")) + warehouseFilter(QStringLiteral("s.W_Name"));
    // The names sl, je, cb and lr match those in runQuery's own sums, which lets the same fold
    // rule read either query. They are written against the alias s, which the subqueries below
    // must therefore carry.
    const QString sums = QStringLiteral("sum(s.sl) as sl,%1 as je,%2 as cb,%3 as lr")
                             .arg(summaryMoney(QStringLiteral("je")), summaryMoney(QStringLiteral("cb")), summaryMoney(QStringLiteral("je-cb")));
    if (goods) {
        // the goods' own columns and criteria are looked up per group (summaries::goodsColumn)
        QString goodsWhere;
        // textMatches gives a bare condition and needs the "and" in front, whereas categoryFilter
        // is appended as it comes. With neither set, goodsWhere stays empty.
        if (!textBlank())
            goodsWhere += QStringLiteral(" and ") + textMatches({QStringLiteral("PartBasic.P_ID"), QStringLiteral("PartBasic.P_Name"),
                                                                QStringLiteral("PartBasic.P_NameShort"), QStringLiteral("PartBasic.P_Tm")});
        goodsWhere += categoryFilter(QStringLiteral("PartBasic.P_Specifications"));
        const QString rows = reports::summaryRows(reports::Level::Goods, from, to);
        // The goods query returns the columns of its counterpart in runQuery, name for name. asl
        // and aje stand where that query takes absolute quantities, so returns come out positive
        // in thsl and weigh positively in dj. The case on sum(s.asl) keeps a group with no
        // quantity from dividing by zero. Goods criteria sit in the having clause, after grouping,
        // so they are tested per group and not per summary row.
        if (tab == TabGoods)
            return QStringLiteral("select s.P_ID,%1 as P_Name,%2 as P_Type,%3 as NoteName,s.T_P_Unit,s.zt,"
                                  "sum(case when s.zt=4 then s.sl else 0 end) as cksl,sum(case when s.zt=5 then s.asl else 0 end) as thsl,"
                                  "case when sum(s.asl)=0 then 0 else %4/sum(s.asl) end as dj,%5 as zje,%6 as cb,%7 as lr from ")
                       .arg(summaries::goodsColumn(QStringLiteral("P_Name")), summaries::goodsColumn(QStringLiteral("P_Type")),
                            summaries::goodsCategoryName(), summaryMoney(QStringLiteral("aje")), summaryMoney(QStringLiteral("je")),
                            summaryMoney(QStringLiteral("cb")), summaryMoney(QStringLiteral("je-cb"))) +
                   rows + QStringLiteral(" where 1=1") + where + QStringLiteral(" group by s.P_ID,s.T_P_Unit,s.zt having ") +
                   summaries::goodsKept(goodsWhere);
        // per goods first, then per category, then the category's name: each step over few rows
        const QString perGoods = summaries::goodsGroups(rows, where, QStringLiteral(",s.zt"),
                                                        summaries::goodsColumn(QStringLiteral("P_Specifications")) +
                                                            QStringLiteral(" as lx,sum(s.sl) as sl,sum(s.je) as je,sum(s.cb) as cb"),
                                                        goodsWhere);
        // perGoods has one row per goods and kind with its category as lx; the middle select adds
        // these up per category. Two goods of one category with 3 and 4 sold become a single row
        // of 7. That select is again called s, so that sums fits it unchanged. The left join keeps
        // categories without an entry in Part_Class, with an empty name.
        return QStringLiteral("select Part_Class.NoteName as splx,s.zt,Part_Class.Child_Num,") + sums +
               QStringLiteral(" from (select s.lx,s.zt,sum(s.sl) as sl,sum(s.je) as je,sum(s.cb) as cb from ") + perGoods +
               QStringLiteral(" group by s.lx,s.zt) s left join Part_Class on Part_Class.Child_Num=s.lx"
                              " group by Part_Class.NoteName,s.zt,Part_Class.Child_Num");
    }
    // Grouping by number and name gives a customer who appears under two names two rows per kind.
    // They share khid, which is the key the fold uses.
    if (tab == TabCustomer)
        return QStringLiteral("select s.DW_ID as khid,") + reports::partyShown(QStringLiteral("s.DW_Name")) + QStringLiteral(" as khmc,s.zt,") +
               sums + QStringLiteral(" from ") + reports::summaryRows(reports::Level::Party, from, to) + QStringLiteral(" where 1=1") + where +
               party + QStringLiteral(" group by s.DW_ID,s.DW_Name,s.zt");
    // Grouping is by the stored handler while the select shows handlerShown's text, so movements
    // without a handler form their own group under a readable label.
    return QStringLiteral("select ") + reports::handlerShown(QStringLiteral("s.Personnel_Name")) + QStringLiteral(" as ygmc,s.zt,") + sums +
           QStringLiteral(" from ") + reports::summaryRows(reports::Level::Staff, from, to) + QStringLiteral(" where 1=1") + where + handler +
           QStringLiteral(" group by s.Personnel_Name,s.zt");
}

// Refills one tab. The movement query is put together in any case but handed to foldQuery only
// when summaryQuery returned nothing, and the fold rule is the same for both.
void TF_s_xshz::runQuery(int tab)
{
    const QString summary = summaryQuery(tab);
    // period and customer first, then the goods, then kind, warehouse and handler
    QString where = periodFilter(QStringLiteral("StockChange.Date_Time")) + partyFilter(QStringLiteral("StockChange.DW_Name"));
    if (!textBlank())
        where += QStringLiteral(" and ") + textMatches({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"),
                                                       QStringLiteral("PartBasic.P_NameShort"), QStringLiteral("PartBasic.P_Tm")});
    where += categoryFilter(QStringLiteral("PartBasic.P_Specifications")) + reports::salesKindFilter(AdvComboBox1->currentIndex()) +
             warehouseFilter(QStringLiteral("StockChange.W_Name")) + handlerFilter(QStringLiteral("StockChange.Personnel_Name"));
    // signed sums of a group: sales positive, returns negative
    const QString sums = QStringLiteral("sum(StockChange.sl) as sl,sum(StockChange.sl*StockChange.dzl*StockChange.dj) as je,"
                                        "sum(StockChange.cb*StockChange.sl) as cb,"
                                        "sum(StockChange.sl*StockChange.dzl*StockChange.dj)-sum(StockChange.cb*StockChange.sl) as lr");
    // The goods tab spells out its own sums because it needs positive quantities per kind and an
    // average price. dj is weighted by absolute quantity: 2 pieces at 10 and 3 at 20 give 80 / 5 =
    // 16. Without the absolute values, returns would subtract from both parts of the division.
    if (tab == TabGoods) {
        const QString sql =
            QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Type,Part_Class.NoteName,StockChange.T_P_Unit,StockChange.zt,"
                           "sum(case when StockChange.zt=4 then StockChange.sl else 0 end) as cksl,"
                           "sum(case when StockChange.zt=5 then abs(StockChange.sl) else 0 end) as thsl,"
                           "case when sum(abs(StockChange.sl))=0 then 0 else "
                           "sum(StockChange.dj*StockChange.dzl*abs(StockChange.sl))/sum(abs(StockChange.sl)) end as dj,"
                           "sum(StockChange.dj*StockChange.dzl*StockChange.sl) as zje,sum(StockChange.cb*StockChange.sl) as cb,"
                           "sum(StockChange.dj*StockChange.dzl*StockChange.sl)-sum(StockChange.cb*StockChange.sl) as lr") +
            reports::movementsFrom(true) + where +
            QStringLiteral(" group by StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Type,Part_Class.NoteName,StockChange.T_P_Unit,StockChange.zt");
        // The query also groups by unit and kind, but P_ID alone is the key, so the rows of one
        // goods meet in a single target row.
        FoldRule r;
        r.key = QStringLiteral("P_ID");
        r.kind = QStringLiteral("zt");
        r.targetKey = QStringLiteral("spid");
        // Each pair is the target field and the query column. dj is among the copied values
        // because adding the averages of two rows would not give a price.
        r.copy = {{"spmc", "P_Name"}, {"dw", "T_P_Unit"}, {"gg", "P_Type"}, {"splx", "NoteName"}, {"dj", "dj"}};
        // These amounts already carry their sign in the query, so both kinds add them as they are.
        const QList<FoldTerm> net{{"zje", "zje"}, {"cb", "cb"}, {"lr", "lr"}};
        r.terms[4] = QList<FoldTerm>{{"xssl", "cksl"}, {"zsl", "cksl"}} + net;
        // thsl arrives positive, hence the -1 for the net quantity. With dzl 1, 5 sold and 2
        // returned at 30, costing 20 each, give xssl 5, thsl 2, zsl 5 - 2 = 3, zje 150 - 60 = 90,
        // cb 100 - 40 = 60 and lr 50 - 20 = 30.
        r.terms[5] = QList<FoldTerm>{{"thsl", "thsl"}, {"zsl", "thsl", -1}} + net;
        foldQuery(tab, summary.isEmpty() ? sql : summary, r);
    } else if (tab == TabCategory) {
        const QString sql = QStringLiteral("select Part_Class.NoteName as splx,StockChange.zt,Part_Class.Child_Num,") + sums +
                            reports::movementsFrom(true) + where +
                            QStringLiteral(" group by Part_Class.NoteName,StockChange.zt,Part_Class.Child_Num");
        // The key is Child_Num and not the name, so two categories with the same name stay apart.
        // It is written to lxid, where runDetail looks for it.
        FoldRule r = reports::signedSalesRule(QStringLiteral("Child_Num"), QStringLiteral("lxid"));
        r.copy = {{"splx", "splx"}};
        foldQuery(tab, summary.isEmpty() ? sql : summary, r);
    } else if (tab == TabCustomer) {
        const QString sql = QStringLiteral("select StockChange.DW_ID as khid,") + reports::partyShown(QStringLiteral("StockChange.DW_Name")) +
                            QStringLiteral(" as khmc,StockChange.zt,") + sums + reports::movementsFrom() + where +
                            QStringLiteral(" group by StockChange.DW_ID,StockChange.DW_Name,StockChange.zt");
        // Query column and target field are both called khid here; the name is merely copied
        // along.
        FoldRule r = reports::signedSalesRule(QStringLiteral("khid"), QStringLiteral("khid"));
        r.copy = {{"khmc", "khmc"}};
        foldQuery(tab, summary.isEmpty() ? sql : summary, r);
    } else {
        const QString sql = QStringLiteral("select ") + reports::handlerShown(QStringLiteral("StockChange.Personnel_Name")) +
                            QStringLiteral(" as ygmc,StockChange.zt,") + sums + reports::movementsFrom() + where +
                            QStringLiteral(" group by StockChange.Personnel_Name,StockChange.zt");
        // The shown name is itself the key, so there is nothing further to copy.
        FoldRule r = reports::signedSalesRule(QStringLiteral("ygmc"), QStringLiteral("ygmc"));
        foldQuery(tab, summary.isEmpty() ? sql : summary, r);
    }
}

// Lists the movements behind the current row of the tab's summary set, so that row must be chosen
// before the call.
void TF_s_xshz::runDetail(int tab)
{
    tp::ClientDataSet& s = *dataSet(tab);
    // shown is the text for the detail's number box and value the key to search for. column names
    // that key in the movement query and summed names it in the summary rows, because the two
    // queries use different aliases.
    QString shown, value, column, summed;
    if (tab == TabGoods) {
        shown = value = s.FieldByName(QStringLiteral("spid")).AsString();
        column = QStringLiteral("StockChange.P_ID");
        summed = QStringLiteral("s.P_ID");
    } else if (tab == TabCategory) {
        shown = s.FieldByName(QStringLiteral("splx")).AsString();
        value = s.FieldByName(QStringLiteral("lxid")).AsString();
        // A goods' category is stored in PartBasic and not in the movements or the summary rows,
        // so both queries test the same column.
        column = summed = QStringLiteral("PartBasic.P_Specifications");
    } else if (tab == TabCustomer) {
        shown = s.FieldByName(QStringLiteral("khmc")).AsString();
        value = s.FieldByName(QStringLiteral("khid")).AsString();
        column = QStringLiteral("StockChange.DW_ID");
        summed = QStringLiteral("s.DW_ID");
    } else {
        shown = s.FieldByName(QStringLiteral("ygmc")).AsString();
        // the row without a handler lists the movements whose handler is empty
        value = shown == QString::fromUtf8(reports::kNoHandler) ? QString() : shown;
        column = QStringLiteral("StockChange.Personnel_Name");
        summed = QStringLiteral("s.Personnel_Name");
    }
    detailNumber(tab)->setText(shown);
    // Passing both arguments in one arg call replaces the markers in a single pass, so a value
    // that itself contains %1 or %2 is left intact. The leading "and" continues the where clause
    // that movementsFrom opens.
    const QString key = QStringLiteral(" and %1=%2").arg(column, QuotedStr(value));
    // the goods' and the customer's lines are found by their indexes; a category's and a
    // handler's are the most of the year's, read in order until the page is full
    const bool byOrder = tab == TabCategory || tab == TabEmployee;
    // The totals query receives the same value under its own column name. It may be an empty
    // string, when the summary rows cannot serve the criteria.
    loadDetailPages(tab, reports::detailColumns(), reports::movementsFrom() + key + common(byOrder),
                    detailTotals(tab, QStringLiteral(" and %1=%2").arg(summed, QuotedStr(value))));
}
