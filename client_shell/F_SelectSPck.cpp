/*
 * Offers goods for sales-side documents and converts the choice into lines with price, quantity
 * and discount rate. An empty kcmc switches the whole picker to return mode: queryText then lists
 * goods without regard to stock, and Select_Spxx offers units sold earlier instead of units in the
 * warehouse. The caller's khmrsj and xszk supply the proposed price and rate, and Tag 4 locks both
 * boxes. Units carry their own price from the dialog into the lines, whereas goods without units
 * take price and quantity from the boxes. Amounts are calculated by the Picker helpers, so new and
 * edited lines depend on those rather than on a formula here.
 */
#include "F_SelectSPck.h"
#include "protocol/MovementKinds.h"

#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "F_Temp_SL2.h"
#include "server_access/MsgService.h"
#include "client_shell/widgets/PickerSupport.h"
#include "U_Public_Lookups.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

using U_Public::QuotedStr;

namespace {
// Binding to a reference is sound even if the function returns by value, as the lifetime of the
// result is then extended to that of the reference. The text is placed between the brackets of "zt
// in (...)", so it has to be a comma-separated list.
const QString& kInStockKinds = tp::inStockKindList();
}

// Defines the columns of the three grids and the goods menu. The second tab stays visible here,
// and no query is run by this code, as kcmc, dw_id and the price settings are filled in by the
// caller afterwards.
TF_SelectSPck::TF_SelectSPck(QWidget* parent) : TGoodsPicker(QStringLiteral("F_SelectSPck"), false, parent)
{
    CDS_Spxx_kh = new tp::ClientDataSet(QStringLiteral("CDS_Spxx_kh"), this);
    DBGridEh2->setDataSet(CDS_Spxx_kh);
    PageControl1->setTabText(1, QStringLiteral("该客户销售过的商品"));

    DBGridEh1->addColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"), 100);
    DBGridEh1->addColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 160);
    DBGridEh1->addColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
    DBGridEh1->addColumn(QStringLiteral("cx"), QStringLiteral("商品类型"), 80);
    DBGridEh1->addColumn(QStringLiteral("p_pz"), QStringLiteral("基本配置"), 120);
    DBGridEh1->addColumn(QStringLiteral("p_gn"), QStringLiteral("主要功能"), 120);
    DBGridEh1->addColumn(QStringLiteral("P_TradePrice1"), QStringLiteral("批发价格1"), 70);
    DBGridEh1->addColumn(QStringLiteral("P_TradePrice2"), QStringLiteral("批发价格2"), 70);
    DBGridEh1->addColumn(QStringLiteral("P_TradePrice3"), QStringLiteral("批发价格3"), 70);
    DBGridEh1->addColumn(QStringLiteral("P_RetailPrice"), QStringLiteral("零售价"), 70);
    DBGridEh1->addColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 70);
    DBGridEh1->setColumnKind({"P_TradePrice1", "P_TradePrice2", "P_TradePrice3", "P_RetailPrice"}, ColumnKind::Money);
    DBGridEh1->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);

    DBGridEh2->addColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"), 100);
    DBGridEh2->addColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 160);
    DBGridEh2->addColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
    DBGridEh2->addColumn(QStringLiteral("cx"), QStringLiteral("商品类型"), 80);
    DBGridEh2->addColumn(QStringLiteral("p_pz"), QStringLiteral("基本配置"), 120);
    DBGridEh2->addColumn(QStringLiteral("p_gn"), QStringLiteral("主要功能"), 120);
    // rq and xssl are the two aggregates of the customer query. There is no stock column in this
    // grid because that query does not join Stock.
    DBGridEh2->addColumn(QStringLiteral("rq"), QStringLiteral("最后销售时间"), 130);
    DBGridEh2->addColumn(QStringLiteral("xssl"), QStringLiteral("销售数量"), 70);
    DBGridEh2->addColumn(QStringLiteral("P_TradePrice1"), QStringLiteral("批发价格1"), 70);
    DBGridEh2->addColumn(QStringLiteral("P_TradePrice2"), QStringLiteral("批发价格2"), 70);
    DBGridEh2->addColumn(QStringLiteral("P_TradePrice3"), QStringLiteral("批发价格3"), 70);
    DBGridEh2->addColumn(QStringLiteral("P_RetailPrice"), QStringLiteral("零售价"), 70);
    DBGridEh2->setColumnKind({"P_TradePrice1", "P_TradePrice2", "P_TradePrice3", "P_RetailPrice"}, ColumnKind::Money);
    DBGridEh2->setFooter(QStringLiteral("xssl"), FooterValueType::Sum);

    const struct {
        const char* field;
        const char* title;
        int width;
    } lines[] = {{"P_ID", "商品编号", 100}, {"P_Name", "商品名称", 160}, {"T_P_Unit", "单位", 40}, {"ys", "颜色", 60},
                 {"ch", "串号", 140},      {"pz", "基本配置", 120},    {"dj", "单价", 80},      {"sl", "数量", 60},
                 {"dzl", "折扣率", 60},    {"zje", "总金额", 90},      {"bz", "备注", 120}};
    for (const auto& c : lines) DBGridEh3->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh3->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    DBGridEh3->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    // Colour, configuration, price, quantity, rate and remark remain editable. The serial number
    // must stay the one picked from the unit list, and zje follows from the other values.
    for (const char* f : {"P_ID", "P_Name", "T_P_Unit", "ch", "zje"}) DBGridEh3->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);

    addGoodsMenu(true, false);
    finishSetup({QStringLiteral("DBGridEh1"), QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh3")});
    xszk = 1;
}

// Chooses between three statements: goods sold to the customer for tab 1, the whole goods list in
// return mode, and warehouse stock plus non-stock goods otherwise.
QString TF_SelectSPck::queryText(int tab) const
{
    const QString filters = searchFilters();
    if (tab == 1) {
        // One row per goods sold to this customer: movements with sl 2 and 3 give xssl 5 and the
        // later of the two dates as rq. The inner join leaves out goods the customer never had.
        return QStringLiteral("select a.*, b.NoteName as cx, d.rq, d.xssl from PartBasic a inner join "
                              "(select P_ID, max(Date_Time) as rq, sum(sl) as xssl from StockChange where zt in (4,5) and DW_ID=") +
               QuotedStr(dw_id) +
               QStringLiteral(" group by P_ID) d on a.P_ID=d.P_ID left join Part_Class b on a.P_Specifications=b.Child_Num "
                              "where a.P_StopUse=0") +
               filters;
    }
    if (kcmc.isEmpty()) {
        // Without a warehouse there is no stock row to join, so the in-stock check box has no
        // effect on this list.
        return QStringLiteral("select ") + goodsColumns(QStringLiteral("a")) +
               QStringLiteral(", b.NoteName as cx from PartBasic a left join Part_Class b on a.P_Specifications=b.Child_Num "
                              "where a.P_StopUse=0") +
               filters;
    }
    // Both halves of the union below are built from this one template, which keeps their columns
    // equal in number and order, as a union requires. The placeholder %1 takes the two stock
    // columns. A new column belongs here rather than in one half.
    const QString cols = QStringLiteral(
        "a.P_ID, a.P_Name, a.P_Unit, a.P_Type, a.P_Specifications, %1, b.NoteName as cx, a.P_Brand, a.P_Address, "
        "a.P_RetailPrice, a.Kc_SP, a.P_PurchasePrice1, a.P_PurchasePrice2, a.P_PurchasePrice3, a.P_tm, a.P_A_Unit, "
        "a.Unit_Connec, a.P_tm1, a.P_TradePrice1, a.P_TradePrice2, a.P_TradePrice3, a.Unit_Connec_BZ, "
        "a.Lately_PurchasePrice, a.p_pz, a.p_gn");
    QString sql = QStringLiteral("select ") + cols.arg(QStringLiteral("c.Part_SL, c.Part_CB")) +
                  QStringLiteral(" from PartBasic a inner join Stock c on a.P_ID=c.P_ID left join Part_Class b on "
                                 "a.P_Specifications=b.Child_Num where a.Kc_SP=0 and a.P_StopUse=0 and c.W_Name=") +
                  QuotedStr(kcmc);
    // Applies to the first half only, so non-stock goods stay listed even when the box is ticked.
    if (CheckBox1->isChecked()) sql += QStringLiteral(" and c.Part_SL<>0");
    // A where clause covers just its own select, so the filters must be added to each half
    // separately. Left out here, the search would narrow only the non-stock goods.
    sql += filters;
    // Non-stock goods have no quantity or cost of their own, so typed zeros stand in for both
    // columns. The halves cannot overlap, because one demands Kc_SP=0 and the other Kc_SP=1; union
    // all therefore needs no duplicate removal.
    sql += QStringLiteral(" union all select ") +
           cols.arg(QStringLiteral("cast(0 as numeric(19,4)) as Part_SL, cast(0 as numeric(19,4)) as Part_CB")) +
           QStringLiteral(" from PartBasic a left join Part_Class b on a.P_Specifications=b.Child_Num where a.Kc_SP=1 and "
                          "a.P_StopUse=0") +
           filters;
    return sql;
}

// Runs one goods through the unit dialog. The price box has to be settled before the units are
// loaded, since in-stock units copy their price from it.
void TF_SelectSPck::Select_Spxx(tp::ClientDataSet& ds)
{
    if (!ds.Active() || ds.IsEmpty()) return;
    const QString pid = str(ds, "P_ID");
    const bool returnMode = kcmc.isEmpty();

    TF_Temp_SL2 dlg(this);
    dlg.Label2->setText(pid);
    dlg.Label4->setText(str(ds, "P_Name"));
    dlg.Label6->setText(str(ds, "p_gn"));
    dlg.w_name = kcmc;

    // For Tag 4 the price and rate boxes are locked and no value is proposed, so both keep what
    // the dialog starts with. The unit price column is hidden to match.
    if (Tag == 4) {
        dlg.AdvEdit2->setReadOnly(true);
        dlg.SpeedButton10->setEnabled(false);
        dlg.AdvEdit1->setReadOnly(true);
        dlg.Label7->setText(QStringLiteral("在下面表格中选择要借出的序列号"));
        dlg.DBGridEh1->setColumnVisible(QStringLiteral("dj"), false);
    } else {
        tp::Currency last;
        {
            tp::BusyCursor busy;
            // Fetched whatever khmrsj says, because the last price is also offered in the price
            // list further down.
            last = U_Public::Get_khxsje(dw_id, pid, 1);
        }
        const double lastPrice = last.toDouble();
        // khmrsj 2, for example, proposes P_TradePrice2. A value outside 0 to 4 leaves the box
        // untouched.
        switch (khmrsj) {
        case 0: dlg.AdvEdit2->setValue(num(ds, "P_RetailPrice")); break;
        case 1: dlg.AdvEdit2->setValue(num(ds, "P_TradePrice1")); break;
        case 2: dlg.AdvEdit2->setValue(num(ds, "P_TradePrice2")); break;
        case 3: dlg.AdvEdit2->setValue(num(ds, "P_TradePrice3")); break;
        case 4: dlg.AdvEdit2->setValue(lastPrice); break;
        default: break;
        }
        dlg.AdvEdit1->setValue(xszk);
        dlg.Label7->setText(returnMode ? QStringLiteral("在下面表格中选择要退回的序列号") : QStringLiteral("在下面表格中选择要销售的序列号"));
        dlg.addPrice(QStringLiteral("批发价格1："), num(ds, "P_TradePrice1"));
        dlg.addPrice(QStringLiteral("批发价格2："), num(ds, "P_TradePrice2"));
        dlg.addPrice(QStringLiteral("批发价格3："), num(ds, "P_TradePrice3"));
        dlg.addPrice(QStringLiteral("零售价格："), num(ds, "P_RetailPrice"));
        dlg.addPrice(QStringLiteral("最近售价："), lastPrice);
        // The locks on the line columns dj and dzl are carried over to the dialog; otherwise a
        // price or rate that cannot be changed in the grid could still be changed here.
        if (lineColumnReadOnly(QStringLiteral("dj"))) {
            dlg.AdvEdit2->setReadOnly(true);
            dlg.SpeedButton10->setEnabled(false);
        }
        if (lineColumnReadOnly(QStringLiteral("dzl"))) dlg.AdvEdit1->setReadOnly(true);
    }

    // The units that may be chosen.
    {
        tp::BusyCursor busy;
        tp::ClientDataSet units;
        // Return mode searches all warehouses for zt=4 movements, newest Auto_ID first, and also
        // reads the price of each. Otherwise only units in stock in kcmc qualify, and dj is not
        // selected.
        const QString sql =
            returnMode ? QStringLiteral("select ch, ys, pz, dj from StockChange where p_id=") + QuotedStr(pid) +
                             QStringLiteral(" and ch<>'' and zt=4 and t_sl<>0 order by Auto_ID desc")
                       : QStringLiteral("select ch, ys, pz from StockChange where p_id=") + QuotedStr(pid) +
                             QStringLiteral(" and ch<>'' and T_SL>0 and zt in (") + kInStockKinds +
                             QStringLiteral(") and w_name=") + QuotedStr(kcmc);
        // A failed query is kept apart from an empty result: failure ends the method without a
        // dialog, whereas no rows leads to entry by quantity.
        if (!U_Public::Select_SQL(sql, units)) return; // the choice is abandoned
        QList<Picker::UnitRow> rows;
        rows.reserve(units.RecordCount());
        const double price = dlg.AdvEdit2->value();
        // The dj column is missing from the in-stock query, so its index may be used in return
        // mode only.
        const int ch = units.FieldIndex(QStringLiteral("ch")), ys = units.FieldIndex(QStringLiteral("ys")),
                  pz = units.FieldIndex(QStringLiteral("pz")), dj = units.FieldIndex(QStringLiteral("dj"));
        const tp::DataPacket p = units.ToPacket();
        for (int r = 0; r < p.rowCount(); ++r) {
            Picker::UnitRow u;
            u.ch = p.cell(r, ch).toString();
            u.ys = p.cell(r, ys).toString();
            u.pz = p.cell(r, pz).toString();
            if (returnMode) {
                const QVariant& v = p.cell(r, dj);
                u.dj = v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
            } else {
                u.dj = price;
            }
            rows << u;
        }
        if (rows.isEmpty()) dlg.hideUnits();
        else Picker::loadUnits(*dlg.ClientDataSet1, rows);
    }

    if (dlg.exec() == QDialog::Accepted) {
        tp::BusyCursor busy;
        Line l;
        l.pid = pid;
        l.name = str(ds, "P_Name");
        l.unit = str(ds, "P_Unit");
        l.gn = str(ds, "p_gn");
        l.kcsp = int(num(ds, "Kc_SP"));
        // Rate and remark are read once and shared by all lines of this choice.
        l.dzl = dlg.AdvEdit1->value();
        l.bz = dlg.AdvEdit5->text();
        if (dlg.unitsShown()) {
            // One line per ticked unit, each with quantity 1 and the unit's own price. Two
            // returned units sold at 100 and 90 thus become two lines at 100 and 90, whatever the
            // price box shows.
            for (const TF_Temp_SL2::Unit& u : dlg.tickedUnits()) {
                Line ul = l;
                ul.ys = u.ys;
                ul.ch = u.ch;
                ul.pz = u.pz;
                ul.dj = u.dj;
                ul.sl = 1;
                appendLine(ul, Picker::lineAmount(ul.dj, ul.sl, ul.dzl));
            }
        } else {
            // Without a unit list the boxes supply both price and quantity for a single line.
            l.dj = dlg.AdvEdit2->value();
            l.sl = dlg.AdvEdit3->value();
            appendLine(l, Picker::lineAmount(l.dj, l.sl, l.dzl));
        }
    }
    afterChoice();
}

// Collects the prices offered for an existing line: three trade prices, the retail price and the
// customer's last price. On a failed query it returns false and leaves the caller's list as it
// was; on success the list is replaced, not extended.
bool TF_SelectSPck::linePrices(const QString& pid, QList<std::pair<QString, double>>& prices)
{
    const double last = U_Public::Get_khxsje(dw_id, pid, 1).toDouble();
    tp::ClientDataSet ds;
    if (!U_Public::Select_SQL(QStringLiteral("select P_TradePrice1, P_TradePrice2, P_TradePrice3, P_RetailPrice from PartBasic where P_ID=") +
                                  QuotedStr(pid),
                              ds))
        return false;
    ds.First();
    prices = {{QStringLiteral("批发价格1"), num(ds, "P_TradePrice1")},
              {QStringLiteral("批发价格2"), num(ds, "P_TradePrice2")},
              {QStringLiteral("批发价格3"), num(ds, "P_TradePrice3")},
              {QStringLiteral("零售价格"), num(ds, "P_RetailPrice")},
              {QStringLiteral("最近售价"), last}};
    return true;
}

// Used for a line changed in the grid; it goes through gridAmount, not through the lineAmount used
// for a new choice.
double TF_SelectSPck::editedAmount(double dj, double sl, double dzl) const { return Picker::gridAmount(dj, sl, dzl); }

// Must stay the same calculation that Select_Spxx applies when it appends lines, or equal lines
// could end up with different amounts.
double TF_SelectSPck::chosenAmount(double dj, double sl, double dzl) const { return Picker::lineAmount(dj, sl, dzl); }
