/*
 * Lets the operator pick goods from one warehouse and turns each choice into document lines. The
 * caller sets kcmc, dw_id and Tag before the first show, because that show runs the first query
 * and queryText builds its SQL from these fields. Choosing a goods leads to Select_Spxx, which
 * fills a TF_Temp_SL2 dialog with a start price that depends on Tag and with the serial-numbered
 * units in stock. On acceptance it appends one line per ticked unit, or a single line with a typed
 * quantity, each valued at price times quantity.
 */
#include "F_SelectSP1.h"
#include "protocol/MovementKinds.h"

#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "F_SeTtitle.h"
#include "F_SelectSP.h"
#include "F_Temp_SL2.h"
#include "server_access/MsgService.h"
#include "client_shell/widgets/PickerSupport.h"
#include "server_access/U_Public_Net.h"
#include "U_Public_Session.h"

#include <QAction>
#include <QPushButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

using U_Public::QuotedStr;

// Sets up the two goods grids, the grid of chosen lines and the popup menu. It runs no query,
// since the warehouse is still unknown at this point; showEvent does that later.
TF_SelectSP1::TF_SelectSP1(QWidget* parent) : TGoodsPicker(QStringLiteral("F_SelectSP1"), true, parent)
{
    CDS_Spxx_Ghs = new tp::ClientDataSet(QStringLiteral("CDS_Spxx_Ghs"), this);
    DBGridEh2->setDataSet(CDS_Spxx_Ghs);
    PageControl1->setTabText(1, QStringLiteral("该供货商供过货的商品"));
    // The tab starts hidden, yet grid 2, its data set and the tab 1 query are all prepared for it.
    hideSecondTab();
    SpeedButton2->setToolTip(QStringLiteral("快捷键F8"));
    SpeedButton3->setToolTip(QStringLiteral("快捷键Esc"));
    SpeedButton4->setToolTip(QStringLiteral("快捷键F5"));

    // Both goods grids share their columns except two: rq exists only in the supplier query, and
    // Part_SL comes from the Stock join that only the first query makes. A column added here for
    // both grids must be returned by both queries.
    for (int g = 0; g < 2; ++g) {
        DBGridEh* grid = g == 0 ? DBGridEh1 : DBGridEh2;
        grid->addColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"), 100);
        grid->addColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 160);
        grid->addColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
        grid->addColumn(QStringLiteral("p_pz"), QStringLiteral("基本配置"), 120);
        grid->addColumn(QStringLiteral("p_gn"), QStringLiteral("主要功能"), 120);
        grid->addColumn(QStringLiteral("cx"), QStringLiteral("商品类型"), 80);
        if (g == 1) grid->addColumn(QStringLiteral("rq"), QStringLiteral("最后进货日期"), 130);
        grid->addColumn(QStringLiteral("P_PurchasePrice1"), QStringLiteral("计划进价1"), 70);
        grid->addColumn(QStringLiteral("P_PurchasePrice2"), QStringLiteral("计划进价2"), 70);
        grid->addColumn(QStringLiteral("P_PurchasePrice3"), QStringLiteral("计划进价3"), 70);
        if (g == 0) grid->addColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 70);
        grid->setColumnKind({"P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3"}, ColumnKind::Money);
        grid->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
        grid->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    }

    const struct {
        const char* field;
        const char* title;
        int width;
    } lines[] = {{"P_ID", "商品编号", 100}, {"P_Name", "商品名称", 160}, {"T_P_Unit", "单位", 40}, {"ch", "串号", 140},
                 {"ys", "颜色", 60},        {"pz", "基本配置", 120},   {"dj", "单价", 80},      {"sl", "数量", 60},
                 {"zje", "总金额", 90},     {"bz", "备注", 120}};
    // The field names are plain ASCII, while the titles are Chinese literals and have to be
    // decoded as UTF-8.
    for (const auto& c : lines) DBGridEh3->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    // This leaves dj, sl and bz open for editing. The total zje stays locked because it is derived
    // from price and quantity, and a typed value could contradict them.
    for (const char* f : {"P_ID", "P_Name", "T_P_Unit", "ch", "ys", "pz", "zje"})
        DBGridEh3->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);

    // No add here: the goods grids offer the column chooser (of the first grid), choose and quit.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh1); })->setObjectName(QStringLiteral("N1"));
    PopupMenu1->addAction(QStringLiteral("选    中"), this, &TGoodsPicker::Choose)->setObjectName(QStringLiteral("N2"));
    PopupMenu1->addAction(QStringLiteral("退    出"), this, &TGoodsPicker::Quit)->setObjectName(QStringLiteral("N5"));
    finishSetup({QStringLiteral("DBGridEh1"), QStringLiteral("DBGridEh3")});
}

// Loads the list on the first show only, so that hiding and showing the picker again keeps the
// current result. The base class handles the event first.
void TF_SelectSP1::showEvent(QShowEvent* event)
{
    TGoodsPicker::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        Query();
    }
}

// Builds the SQL for one tab. The search filters are appended straight to the statement, so both
// variants must end inside their where clause and the filters must continue it.
QString TF_SelectSP1::queryText(int tab) const
{
    const QString filters = searchFilters();
    if (tab == 1) {
        // The grouped sub-select yields one row per goods: three zt=2 movements of the same goods
        // with this dw_id give one row whose rq is the latest of the three dates. The inner join
        // drops goods that have no such movement.
        return QStringLiteral("select a.*, b.NoteName as cx, d.rq from PartBasic a inner join "
                              "(select P_ID, max(Date_Time) as rq from StockChange where zt=2 and DW_ID=") +
               QuotedStr(dw_id) +
               QStringLiteral(" group by P_ID) d on a.P_ID=d.P_ID left join Part_Class b on a.P_Specifications=b.Child_Num "
                              "where a.P_StopUse=0") +
               filters;
    }
    // The inner join on Stock limits the list to goods that have a stock row in warehouse kcmc. A
    // row with quantity 0 still counts, unless the check box below excludes it.
    QString sql = QStringLiteral(
                      "select a.P_ID, a.P_Name, a.P_Unit, a.P_Type, a.P_Specifications, c.Part_SL, c.Part_CB, b.NoteName as cx, "
                      "a.P_Brand, a.P_Address, a.P_RetailPrice, a.Kc_SP, a.P_PurchasePrice1, a.P_PurchasePrice2, "
                      "a.P_PurchasePrice3, a.P_tm, a.P_A_Unit, a.Unit_Connec, a.P_tm1, a.P_TradePrice1, a.P_TradePrice2, "
                      "a.Unit_Connec_BZ, a.Lately_PurchasePrice, a.p_pz, a.p_gn from PartBasic a inner join Stock c on "
                      "a.P_ID=c.P_ID left join Part_Class b on a.P_Specifications=b.Child_Num where a.Kc_SP=0 and "
                      "a.P_StopUse=0 and c.W_Name=") +
                  QuotedStr(kcmc);
    // The test is for unequal to zero, so goods with a negative stock quantity stay in the list.
    if (CheckBox1->isChecked()) sql += QStringLiteral(" and c.Part_SL<>0");
    return sql + filters;
}

// Takes one goods from the current row of ds through the unit dialog into the chosen lines.
// Without an open, non-empty data set it returns before anything is opened.
void TF_SelectSP1::Select_Spxx(tp::ClientDataSet& ds)
{
    if (!ds.Active() || ds.IsEmpty()) return;
    const QString pid = str(ds, "P_ID");
    TF_Temp_SL2 dlg(this);
    dlg.Tag = Tag;
    dlg.w_name = kcmc;
    dlg.Label2->setText(pid);
    dlg.Label4->setText(str(ds, "P_Name"));
    dlg.Label6->setText(str(ds, "p_gn"));
    // Every line carries rate 1: the box shows it and cannot change it.
    dlg.AdvEdit1->setValue(1);
    dlg.AdvEdit1->setReadOnly(true);
    // The quantity is locked at first because units are counted by their ticks; it is unlocked
    // further down when the goods has no units to tick.
    dlg.AdvEdit3->setReadOnly(true);

    double start = 0;
    // Picks the proposed price. With Part_CB 80 and P_RetailPrice 120, Tag 1 starts at 120, while
    // Tag 3 starts at 80 if Setup_Kcdb_Cbj is set and at 120 otherwise. Other tags start from the
    // last purchase price.
    switch (Tag) {
    case 1:
        start = num(ds, "P_RetailPrice");
        dlg.SpeedButton10->hide();
        dlg.Label7->setText(QStringLiteral("在下面表格中选择要报损的串号"));
        break;
    case 3:
        start = U_Public::Setup_Kcdb_Cbj ? num(ds, "Part_CB") : num(ds, "P_RetailPrice");
        dlg.Label_dj->setText(QStringLiteral("调拔单价："));
        dlg.AdvEdit2->setReadOnly(true);
        dlg.DBGridEh1->setColumnVisible(QStringLiteral("dj"), false);
        dlg.SpeedButton10->hide();
        dlg.Label7->setText(QStringLiteral("在下面表格中选择要调拨的串号"));
        break;
    default:
        start = num(ds, "Lately_PurchasePrice");
        dlg.Label7->setText(QStringLiteral("在下面表格中选择要退货的串号"));
        break;
    }
    dlg.AdvEdit2->setValue(start);
    dlg.addPrice(QStringLiteral("计划进价1："), num(ds, "P_PurchasePrice1"));
    dlg.addPrice(QStringLiteral("计划进价2："), num(ds, "P_PurchasePrice2"));
    dlg.addPrice(QStringLiteral("计划进价3："), num(ds, "P_PurchasePrice3"));
    // If the line grid may not change dj, the dialog must not offer a way to do so either. Tag 3
    // needs no further step, as its price box is already read-only and its button hidden.
    if (!dlg.AdvEdit2->isReadOnly() && lineColumnReadOnly(QStringLiteral("dj"))) {
        dlg.AdvEdit2->setReadOnly(true);
        dlg.SpeedButton10->setEnabled(false);
    }

    {
        // The block ends the busy cursor before the dialog opens and waits for input.
        tp::BusyCursor busy;
        tp::ClientDataSet units;
        QList<Picker::UnitRow> rows;
        if (U_Public::Select_SQL(QStringLiteral("select ch, ys, pz from StockChange where p_id=") + QuotedStr(pid) +
                                     QStringLiteral(" and ch<>'' and T_SL>0 and zt in (") + tp::inStockKindList() + QStringLiteral(") and w_name=") +
                                     QuotedStr(kcmc),
                                 units)) {
            const tp::DataPacket p = units.ToPacket();
            const int ch = p.indexOf(QStringLiteral("ch")), ys = p.indexOf(QStringLiteral("ys")), pz = p.indexOf(QStringLiteral("pz"));
            rows.reserve(p.rowCount());
            // For Tag 3 the unit rows carry price 0, as their dj column is hidden; the line price
            // is taken from the price box anyway.
            for (int r = 0; r < p.rowCount(); ++r) rows << Picker::UnitRow{p.cell(r, ch).toString(), p.cell(r, ys).toString(),
                                                                       p.cell(r, pz).toString(), Tag == 3 ? 0.0 : start};
        }
        // Goods without serial-numbered units are entered by quantity instead, so the unit list
        // goes and the quantity box opens.
        if (rows.isEmpty()) {
            dlg.hideUnits();
            dlg.AdvEdit3->setReadOnly(false);
        } else {
            Picker::loadUnits(*dlg.ClientDataSet1, rows);
        }
    }

    if (dlg.exec() == QDialog::Accepted) {
        tp::BusyCursor busy;
        Line l;
        l.pid = pid;
        l.name = str(ds, "P_Name");
        l.unit = str(ds, "P_Unit");
        l.gn = str(ds, "p_gn");
        l.kcsp = int(num(ds, "Kc_SP"));
        l.bz = dlg.AdvEdit5->text();
        l.dzl = 1;
        l.dj = dlg.AdvEdit2->value();
        // Each ticked unit becomes its own line with quantity 1, so that every serial number can
        // be followed separately: two ticked units at 50 give two lines of 50. If nothing is
        // ticked, no line is added.
        if (dlg.unitsShown() && dlg.ClientDataSet1->ToPacket().rowCount() > 0) {
            for (const TF_Temp_SL2::Unit& u : dlg.tickedUnits()) {
                Line ul = l;
                ul.ys = u.ys;
                ul.ch = u.ch;
                ul.pz = u.pz;
                ul.sl = 1;
                ul.withRetail = true;
                ul.retail = num(ds, "P_RetailPrice");
                appendLine(ul, ul.dj * ul.sl);
            }
        } else {
            // Without units there is one line for the whole quantity, for example 3 at 12.5 with
            // an amount of 37.5.
            l.sl = dlg.AdvEdit3->value();
            appendLine(l, l.dj * l.sl);
        }
    }
    // Reached after a cancelled dialog as well, but not after the early return for an empty list.
    afterChoice();
}

// Offers purchase prices for a chosen line whatever the Tag, even where the dialog started from
// the retail price or the stock cost.
bool TF_SelectSP1::linePrices(const QString& pid, QList<std::pair<QString, double>>& prices) { return PurchasePrices(pid, prices); }
