/*
 * Builds a four-tab query over till receipts and turns the criteria boxes into SQL for the tab
 * being asked for. The constructor lays out tabs, grids and details; runQuery then picks the
 * statement by tab. Receipts and cashier sums are selected from PJ_CK in one go, sold lines are
 * paged in from StockChange, and the takings go to labels instead of a grid. After a successful
 * receipts or cashier query showDetail is called, and runDetail reads the key from the tab's data
 * set to fetch the lines behind it. The addTab calls have to follow the order of the Tab enum,
 * because both run methods branch on it.
 */
#include "TF_POS_xscx.h"

#include "ReportSql.h"
#include "SalesSql.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using U_Public::QuotedStr;

namespace {

// Evaluated as the argument of the base constructor, before any member of the form exists, so it
// can use nothing of the object. The criteria flags ask for dates, free text and handler; the
// cashier box is not among them and is added in the constructor.
TQueryForm::Setup posSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_POS_xscx");
    s.caption = QStringLiteral("前台POS销售查询");
    s.detailExport = false;
    s.criteria = TQueryForm::Dates | TQueryForm::Text | TQueryForm::Handler;
    s.textHint = QStringLiteral("也可以输入相关信息进行查询");
    return s;
}

// a till receipt: its number begins "LS" in any letter case
QString tillNumber(const QString& column) { return QStringLiteral(" and upper(substring(%1,1,2))='LS'").arg(column); }

// Shared by the sold-lines tab and both details. Two of the callers append further columns, so the
// list must end without a comma. zje is price times quantity times dzl: price 10, quantity 2 and
// dzl 0.9 give 18.
const QString kLineColumns = QStringLiteral(
    "select StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,PartBasic.P_Name,StockChange.T_P_Unit,StockChange.Dj,"
    "StockChange.sl,StockChange.dj*StockChange.sl*StockChange.dzl as zje,StockChange.Date_Time,StockChange.U_Name,StockChange.W_Name,"
    "StockChange.DW_Name,StockChange.dzl,StockChange.DW_id,StockChange.Personnel_Name");
// The where 1=1 lets every further condition be appended as " and ..." whichever of them are
// present. The inner join leaves out a movement whose P_ID has no row in PartBasic.
const QString kLinesFrom = QStringLiteral(" from StockChange join PartBasic on StockChange.P_ID=PartBasic.P_ID where 1=1");

// One layout for the receipts' and the cashiers' details, which both select kLineColumns; a column
// added here needs its field there.
QList<GridColumn> lineColumns()
{
    return {{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
            {"Date_Time", "日期", 130, FooterValueType::Count},
            {"DW_ID", "会员编号", 90},
            {"DW_Name", "会员姓名", 90},
            {"W_Name", "仓库名称", 80},
            {"P_ID", "商品编码", 90},
            {"P_Name", "商品名称", 140},
            {"dj", "售价", 70, FooterValueType::None, {}, ColumnKind::Money},
            {"dzl", "折扣率", 60},
            {"sl", "销售数量", 70, FooterValueType::Sum},
            {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money}};
}

} // namespace

// The profit right is read before the columns are put together, and runQuery tests the same flag
// when it selects lr, so grid and statement agree.
TF_POS_xscx::TF_POS_xscx(QWidget* parent) : TQueryForm(posSetup(), parent)
{
    // without rights item 3.38 the profit is not in the grid at all: not shown, not offered by the
    // column chooser, not exported or printed
    m_profit = U_Public::HasRight(tp::Rights::SalesQueryCost);
    // Entry 0 means no restriction: people() adds a cashier condition only for an index above 0,
    // so the real names have to come after this entry.
    AdvComboBox1 = addComboCriterion("AdvComboBox1", QStringLiteral("收银员："), {QStringLiteral("所有操作员")});
    {
        // The data set lives only for this block, as the names are copied into the box. If the
        // select fails, the box keeps its first entry alone and the form is still built.
        tp::ClientDataSet users;
        if (U_Public::Select_SQL(QStringLiteral("select U_Name from Users where u_qt<>0"), users))
            for (int r = 0; r < users.RecordCount(); ++r) AdvComboBox1->addItem(users.cellAt(r, 0).toString());
        AdvComboBox1->setCurrentIndex(0);
    }

    const int rec = addTab(QStringLiteral("销售单查询"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Xsd"));
    QList<GridColumn> cols{{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                           {"Date_Time", "销售日期", 130, FooterValueType::Count},
                           {"C_Name", "会员", 90},
                           {"W_Name", "仓库名称", 80},
                           {"Personnel_Name", "经办人", 70},
                           {"U_Name", "收银员", 70}};
    // Pairs of field name and heading, used here for the receipts and again below for the cashier
    // sums. A tender added to the table also needs its field in both the receipts and the cashier
    // statement of runQuery.
    const char* tenders[][2] = {{"YS_je", "应收金额"}, {"SS_je", "实收金额"}, {"YH_je", "优惠金额"}, {"FK_Xj", "现金"},
                                {"FK_Czk", "储值卡"},  {"FK_Xyk", "信用卡"},  {"FK_Djq", "代金券"},   {"fk_jf", "积分付款"},
                                {"FK_Zfb", "储蓄卡"},  {"FK_Wx", "微信"},     {"FK_Qt1", "扫呗"},     {"FK_Qt2", "其它"}};
    for (const auto& t : tenders) cols.append({t[0], t[1], 80, FooterValueType::Sum, {}, ColumnKind::Money});
    cols.append({"ZfbWx_ID", "支付备注", 120});
    if (m_profit) cols.append({"lr", "利润", 80, FooterValueType::Sum, {}, ColumnKind::Money});
    cols.append({{"CK_jrrq", "制单日期", 130}, {"bz", "备注", 120}});
    grid(rec)->setColumns(cols);
    // Hidden at the start but still in the column list, and the receipts query selects them in any
    // case. The cashier grid shows its sums of the same four tenders.
    for (const char* f : {"FK_Zfb", "FK_Wx", "FK_Qt1", "FK_Qt2", "ZfbWx_ID"}) grid(rec)->setColumnVisible(QString::fromLatin1(f), false);
    addDetail(rec, QStringLiteral("单据号码："), QStringLiteral("该单据商品明细"), QStringLiteral("DBGridEh3"), QStringLiteral("CDS_Xsd_Mx"));
    detailGrid(rec)->setColumns(lineColumns());

    // This tab has no detail, so runQuery does not call showDetail for it and runDetail has no
    // branch for it.
    const int lines = addTab(QStringLiteral("销售流水查询"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Xsls"));
    grid(lines)->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                             {"Date_Time", "销售日期", 130, FooterValueType::Count},
                             {"DW_ID", "会员编号", 90},
                             {"DW_Name", "会员姓名", 90},
                             {"W_Name", "仓库名称", 80},
                             {"U_Name", "收银员", 70},
                             {"P_ID", "商品编码", 90},
                             {"P_Name", "商品名称", 140},
                             {"dj", "售价", 70, FooterValueType::None, {}, ColumnKind::Money},
                             {"dzl", "折扣率", 60},
                             {"sl", "销售数量", 70, FooterValueType::Sum},
                             {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                             {"jrrq", "制单日期", 130}});

    const int cash = addTab(QStringLiteral("收银员收款统计"), QStringLiteral("DBGridEh4"), QStringLiteral("CDS_Syytj"));
    // u_name is the alias given in the cashier query, and runDetail reads the cashier from the
    // current row under the same name.
    QList<GridColumn> sums{{"u_name", "收银员", 90}};
    // the sums carry the receipts' column names: an answer's column is typed by its name, and "ys"
    // is the colour text, "jf" the points count
    for (const auto& t : tenders) sums.append({t[0], t[1], 80, FooterValueType::Sum, {}, ColumnKind::Money});
    grid(cash)->setColumns(sums);
    addDetail(cash, QStringLiteral("收银员："), QStringLiteral("该收银员收银明细"), QStringLiteral("DBGridEh5"), QStringLiteral("CDS_Syytj_Mx"));
    detailGrid(cash)->setColumns(lineColumns());

    const int takings = addTab(QStringLiteral("收款汇总"), QStringLiteral("DBGridEh6_sk"), QStringLiteral("CDS_Skhz"));
    // The takings are not a list of rows, so the tab's grid is hidden and a panel of labels is put
    // into the page's layout.
    grid(takings)->hide();
    auto* box = new QWidget(page(takings));
    auto* g = new QGridLayout(box);
    // Adds one row and hands its two value labels back through the reference parameters, which
    // sets the members. The labels are children of box and box is a child of the page, so Qt
    // deletes them along with it. The object names follow the member names: "xj" gives Label_xj
    // and Label_xjbs.
    auto pair = [&](int row, const QString& caption, QLabel*& total, QLabel*& count, const char* name) {
        g->addWidget(new QLabel(caption, box), row, 0);
        total = new QLabel(QStringLiteral("0.00元"), box);
        total->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(name));
        g->addWidget(total, row, 1);
        g->addWidget(new QLabel(QStringLiteral("消费笔数："), box), row, 2);
        count = new QLabel(QStringLiteral("0"), box);
        count->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(name) + QStringLiteral("bs"));
        g->addWidget(count, row, 3);
    };
    pair(0, QStringLiteral("现金总额："), Label_xj, Label_xjbs, "xj");
    pair(1, QStringLiteral("储蓄卡总额："), Label_zfb, Label_zfbbs, "zfb");
    pair(2, QStringLiteral("信用卡总额："), Label_xyk, Label_xykbs, "xyk");
    // The empty column 4 and row 3 take up the spare space, which keeps the labels together at the
    // top left.
    g->setColumnStretch(4, 1);
    g->setRowStretch(3, 1);
    // The cast is unchecked and relies on the page's layout being a QVBoxLayout, which it needs
    // for the stretch argument.
    static_cast<QVBoxLayout*>(page(takings)->layout())->addWidget(box, 1);

    // a receipt's lines show the discount rate with four decimals
    for (int t : {rec, cash})
        detailGrid(t)->dataModel()->setDisplayFormatter(QStringLiteral("dzl"), [](const QVariant& v) {
            // 0.85 is shown as 0.8500; an invalid value gives a blank cell instead of a number.
            return v.isValid() ? QString::number(reports::cellNumber(v), 'f', 4) : QString();
        });
    for (int t : {rec, lines}) grid(t)->setFrozenCols(2);
    for (int t : {rec, cash}) detailGrid(t)->setFrozenCols(2);
    // Stays last, after all tabs, columns and details have been declared.
    finishSetup();
}

// The arguments are column names, because PJ_CK and StockChange statements qualify them
// differently. The cashier part is empty while the box stands on its first entry; otherwise it
// compares the given column with the quoted name.
QString TF_POS_xscx::people(const QString& handler, const QString& cashier) const
{
    return handlerFilter(handler) +
           (AdvComboBox1->currentIndex() > 0 ? QStringLiteral(" and %1=%2").arg(cashier, QuotedStr(AdvComboBox1->currentText())) : QString());
}

void TF_POS_xscx::runQuery(int tab)
{
    if (tab == TabReceipts) {
        // The comma after lr belongs to the optional piece, so the select list is valid with and
        // without the profit. A receipt with YS_je 100, XS_CB 60 and YH_je 5 gives lr 35.
        QString sql = QStringLiteral("select id,Date_Time,C_id,C_Name,W_Name,") +
                      (m_profit ? QStringLiteral("YS_je-XS_CB-YH_je as lr,") : QString()) +
                      QStringLiteral("CK_jrrq,FK_Zfb,FK_Wx,FK_Qt1,FK_Qt2,ZfbWx_ID,YS_je,SS_je,YH_je,Personnel_Name,bz,Dj_zt,FK_Xj,FK_Czk,"
                                     "FK_Xyk,FK_Djq,fk_jf,U_Name from PJ_CK where Dj_zt=1") +
                      tillNumber(QStringLiteral("id")) + periodFilter(QStringLiteral("Date_Time"));
        // textMatches returns a bare condition, so the " and " is written here; periodFilter and
        // people() bring their own.
        if (!textBlank()) sql += QStringLiteral(" and ") + textMatches({QStringLiteral("C_id"), QStringLiteral("id"), QStringLiteral("C_Name")});
        // The order by must follow people(), which is still adding to the where clause.
        if (U_Public::Select_SQL(sql + people(QStringLiteral("Personnel_Name"), QStringLiteral("U_Name")) +
                                     QStringLiteral(" order by Date_Time desc"),
                                 *dataSet(tab)))
            showDetail(tab);
    } else if (tab == TabLines) {
        // read newest first by the date's index, not by the kind's (SqlFunctions.h)
        QString sql = kLinesFrom + QStringLiteral(" and unindexed(StockChange.zt)=4") +
                      tillNumber(QStringLiteral("StockChange.id")) + periodFilter(QStringLiteral("StockChange.Date_Time"));
        // The search can reach goods fields because kLinesFrom joins PartBasic.
        if (!textBlank())
            sql += QStringLiteral(" and ") + textMatches({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"),
                                                         QStringLiteral("PartBasic.P_NameShort"), QStringLiteral("StockChange.id"),
                                                         QStringLiteral("PartBasic.P_Tm"), QStringLiteral("StockChange.DW_id"),
                                                         QStringLiteral("StockChange.DW_Name")});
        // Columns, from-and-where part and order are handed over separately, so sql must not
        // contain an order by of its own.
        loadPages(tab, kLineColumns + QStringLiteral(",StockChange.Auto_ID,StockChange.jrrq"),
                  sql + people(QStringLiteral("StockChange.Personnel_Name"), QStringLiteral("StockChange.U_Name")),
                  reports::newestMovementsFirst());
    } else if (tab == TabCashiers) {
        // Gives one row per cashier for the period. The filters of both boxes apply before
        // grouping, so choosing a cashier leaves only the sums of that name.
        if (U_Public::Select_SQL(QStringLiteral("select U_Name as u_name,sum(YS_je) as YS_je,sum(SS_je) as SS_je,sum(YH_je) as YH_je,"
                                                "sum(FK_Xj) as FK_Xj,sum(FK_Czk) as FK_Czk,sum(FK_Xyk) as FK_Xyk,sum(FK_Djq) as FK_Djq,"
                                                "sum(fk_jf) as fk_jf,sum(FK_Zfb) as FK_Zfb,sum(FK_Wx) as FK_Wx,sum(FK_Qt1) as FK_Qt1,"
                                                "sum(FK_Qt2) as FK_Qt2 from PJ_CK where 1=1") +
                                     tillNumber(QStringLiteral("id")) + periodFilter(QStringLiteral("Date_Time")) +
                                     people(QStringLiteral("Personnel_Name"), QStringLiteral("U_Name")) +
                                     QStringLiteral(" group by U_Name order by U_Name"),
                                 *dataSet(tab)))
            showDetail(tab);
    } else {
        // the takings of the operator logged in, whatever the boxes say
        auto takings = [this](const char* tender, QLabel* total, QLabel* count) {
            tp::ClientDataSet ds;
            const QString column = QString::fromLatin1(tender);
            // One arg() call fills both places of %1. The <>0 test keeps receipts without this
            // tender out of the count: amounts 50, 0 and 30 give count 2 and sum 80. If the select
            // fails, the two labels keep their previous text.
            if (!U_Public::Select_SQL(QStringLiteral("select count(*) as bs,sum(%1) as je from PJ_CK where Dj_zt=1 and %1<>0").arg(column) +
                                          tillNumber(QStringLiteral("id")) + periodFilter(QStringLiteral("Date_Time")) +
                                          QStringLiteral(" and U_Name=") + QuotedStr(U_Public::U_Name),
                                      ds))
                return;
            // The columns are read by position, 0 the count and 1 the sum. Without a matching
            // receipt the aggregate still returns a row, with count 0 and a null sum.
            const double je = ds.RecordCount() ? reports::cellNumber(ds.cellAt(0, 1)) : 0;
            total->setText(QString::number(je, 'f', 2) + QStringLiteral("元"));
            count->setText(QString::number(ds.RecordCount() ? ds.cellAt(0, 0).toLongLong() : 0));
        };
        // Each tender is queried on its own, so a receipt paid partly by FK_Xj and partly by
        // FK_Xyk is counted in both rows.
        takings("FK_Xj", Label_xj, Label_xjbs);
        takings("FK_Zfb", Label_zfb, Label_zfbbs);
        takings("FK_Xyk", Label_xyk, Label_xykbs);
    }
}

// Works from the current record of the tab's data set and puts its key into the detail's label
// before loading the lines.
void TF_POS_xscx::runDetail(int tab)
{
    tp::ClientDataSet& s = *dataSet(tab);
    if (tab == TabReceipts) {
        const QString id = s.FieldByName(QStringLiteral("id")).AsString();
        detailNumber(tab)->setText(id);
        // The receipt number alone selects the lines; it comes from a row that has already passed
        // the period and till conditions.
        U_Public::Select_SQL(kLineColumns + kLinesFrom + QStringLiteral(" and StockChange.id=") + QuotedStr(id), *detailDataSet(tab));
    } else if (tab == TabCashiers) {
        const QString name = s.FieldByName(QStringLiteral("u_name")).AsString();
        detailNumber(tab)->setText(name);
        // The empty argument is the place where TF_P_cghz passes a totals query; none is supplied
        // here.
        loadDetailPages(tab, kLineColumns + QStringLiteral(",StockChange.Auto_ID"),
                        kLinesFrom + QStringLiteral(" and StockChange.U_Name=") + QuotedStr(name) + tillNumber(QStringLiteral("StockChange.id")) +
                            periodFilter(QStringLiteral("StockChange.Date_Time")),
                        QString(), reports::newestMovementsFirst());
    }
}
