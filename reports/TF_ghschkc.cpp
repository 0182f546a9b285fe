/*
 * Lists a supplier's serial-numbered units in two forms: those still in stock and those sold in a
 * period. Both use serialPairs to join a purchase row a to a row b with the same serial number,
 * and each runQuery adds what b has to be. Each form has a single tab without a detail, so
 * runQuery ignores the tab index and fills the data set that the constructor kept.
 */
#include "TF_ghschkc.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

namespace {

// period adds the date boxes; only the sales form passes true, and only its query uses
// periodFilter. The caption is Chinese text and so needs fromUtf8.
TQueryForm::Setup serialSetup(const char* form, const char* caption, bool period)
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QString::fromLatin1(form);
    s.caption = QString::fromUtf8(caption);
    s.criteria = TQueryForm::Text | (period ? TQueryForm::Dates : 0u);
    s.party = TQueryForm::PartyKind::Supplier;
    s.partyLabel = QStringLiteral("供货商名称：");
    s.partyEditName = QStringLiteral("AdvEditBtn_ghs");
    s.partyHint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    s.keepLayouts = false;
    s.columnChooser = false;
    return s;
}

// A purchase row a of a serial unit paired with a later row b of the same unit; the supplier box
// narrows the purchases, the free text the unit, the goods code, name or short code.
QString serialPairs(const TQueryForm& f)
{
    // The tests on an empty ch keep goods without a serial number from being joined to one
    // another. The where clause stays open for the callers' " and ..." conditions, which must use
    // the aliases a and b.
    QString s = QStringLiteral(" from StockChange a join StockChange b on b.ch=a.ch join PartBasic on PartBasic.P_ID=b.P_ID"
                               " where a.zt=2 and a.ch<>'' and b.ch<>''") +
                f.partyFilter(QStringLiteral("a.DW_Name"));
    if (!f.textBlank())
        s += QStringLiteral(" and ") + f.textMatches({QStringLiteral("a.ch"), QStringLiteral("b.P_ID"), QStringLiteral("PartBasic.P_Name"),
                                                     QStringLiteral("PartBasic.P_NameShort")});
    return s;
}

void plainGrid(DBGridEh* g)
{
    g->setFrozenCols(2);
    g->setContextMenuPolicy(Qt::NoContextMenu);
}

} // namespace

// Passes false for the period, since the query asks for the stock at this moment.
TF_ghschkc::TF_ghschkc(QWidget* parent) : TQueryForm(serialSetup("F_ghschkc", "供货商串号库存情况", false), parent)
{
    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh5"), QStringLiteral("CDS_dj"));
    CDS_dj = dataSet(t);
    grid(t)->setColumns({{"Date_Time", "进货日期", 130, FooterValueType::Count},
                         {"zl", "账龄(天)", 60},
                         {"dw_Name", "供货商名称", 120},
                         {"P_ID", "商品编码", 90},
                         {"P_Name", "商品名称", 140},
                         {"ch", "串号", 130, FooterValueType::None, {}, ColumnKind::Serial},
                         {"ys", "颜色", 50},
                         {"dj", "进货单价", 80, FooterValueType::None, {}, ColumnKind::Money}});
    plainGrid(grid(t));
    finishSetup();
}

// zl counts the day of purchase as day 1, so a unit bought today shows 1.
void TF_ghschkc::runQuery(int)
{
    // b holds the unit in stock now: remaining quantity 1 on a row of an incoming kind
    U_Public::Select_SQL(QStringLiteral("select b.P_ID,PartBasic.P_Name,a.ch,a.Date_Time,a.dj,a.DW_ID,a.DW_Name,a.ys,"
                                        "days_between(a.Date_Time, getdate()) + 1 as zl") +
                             serialPairs(*this) + QStringLiteral(" and b.T_SL=1 and b.zt in (1,2,5,8,10,12,16)"),
                         *CDS_dj);
}

// Passes true, as sales are listed for a period.
TF_ghschxsqk::TF_ghschxsqk(QWidget* parent) : TQueryForm(serialSetup("F_ghschxsqk", "供货商串号销售情况", true), parent)
{
    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh5"), QStringLiteral("CDS_DJ"));
    CDS_DJ = dataSet(t);
    grid(t)->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                         {"dw_name", "供货商名称", 120, FooterValueType::Count},
                         {"jhrq", "进货日期", 130},
                         {"InvoiceNO", "客户电话", 100},
                         {"xsrq", "销售日期", 130},
                         {"W_Name", "仓库名称", 80},
                         {"P_ID", "商品编码", 90},
                         {"P_Name", "商品名称", 140},
                         {"ch", "串号", 130, FooterValueType::None, {}, ColumnKind::Serial},
                         {"ys", "颜色", 50},
                         {"jhdj", "进货单价", 80, FooterValueType::None, {}, ColumnKind::Money},
                         {"xsdj", "销售单价", 80, FooterValueType::None, {}, ColumnKind::Money}});
    plainGrid(grid(t));
    finishSetup();
}

// The period is tested on b, the sale: a unit bought in May and sold in June is listed for June.
// The aliases keep both sides apart, jhrq and jhdj from the purchase, xsrq and xsdj from the sale.
void TF_ghschxsqk::runQuery(int)
{
    // the purchase used up, b a sale of the unit in the period
    U_Public::Select_SQL(QStringLiteral("select b.P_ID,PartBasic.P_Name,a.ch,a.Date_Time as jhrq,a.dj as jhdj,a.DW_ID,a.DW_Name,a.ys,"
                                        "b.Date_Time as xsrq,b.dj as xsdj,b.id,b.W_Name,b.InvoiceNO") +
                             serialPairs(*this) + QStringLiteral(" and a.T_SL=0 and b.zt=4") + periodFilter(QStringLiteral("b.Date_Time")),
                         *CDS_DJ);
}
