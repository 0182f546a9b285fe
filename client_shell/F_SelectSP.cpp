/*
 * Lets the user pick goods for purchase-side documents. Two grids offer the goods, one with all
 * active goods and their stock, one with those the current supplier has delivered, and queryText()
 * builds the query for each. A chosen row goes through Select_Spxx(), which asks for price,
 * quantity or serial-numbered units in a TF_Temp_SL1 dialog and appends the result to CDS_Select,
 * shown as the lines below. AddGoods() opens the goods form and repeats the query once something
 * was saved there.
 */
#include "F_SelectSP.h"

#include "CategoryTree.h"
#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "F_Temp_SL1.h"
#include "FormNames.h"
#include "FormRegistry.h"
#include "server_access/MsgService.h"
#include "client_shell/widgets/PickerSupport.h"
#include "U_Public_Helpers.h"
#include "server_access/U_Public_Net.h"
#include "U_Public_Session.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using U_Public::QuotedStr;

namespace {
const QString kGoodsDialog = tp::forms::TF_PartBasic;
}

// Reads the three planned purchase prices and the latest one of a goods, in that fixed order. When
// the query fails or finds no such goods it returns false and leaves the caller's list untouched;
// otherwise the list is replaced.
bool PurchasePrices(const QString& pid, QList<std::pair<QString, double>>& prices)
{
    tp::ClientDataSet ds;
    if (!U_Public::Select_SQL(QStringLiteral("select P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3, Lately_PurchasePrice "
                                             "from PartBasic where P_ID=") +
                                  QuotedStr(pid),
                              ds) ||
        ds.IsEmpty())
        return false;
    ds.First();
    auto v = [&](const char* f) { return ds.FieldByName(QString::fromLatin1(f)).AsFloat(); };
    prices = {{QStringLiteral("计划进价1"), v("P_PurchasePrice1")},
              {QStringLiteral("计划进价2"), v("P_PurchasePrice2")},
              {QStringLiteral("计划进价3"), v("P_PurchasePrice3")},
              {QStringLiteral("最近进价"), v("Lately_PurchasePrice")}};
    return true;
}

TF_SelectSP::TF_SelectSP(QWidget* parent) : TGoodsPicker(QStringLiteral("F_SelectSP"), false, parent)
{
    CDS_Spxx_Ghs = new tp::ClientDataSet(QStringLiteral("CDS_Spxx_Ghs"), this);
    DBGridEh2->setDataSet(CDS_Spxx_Ghs);
    PageControl1->setTabText(1, QStringLiteral("该供货商供过货的商品"));
    CheckBox1->hide();
    Edit1->setToolTip(QStringLiteral("可以输入商品编码、名称、条码、拼音简码查询。快捷键是：F2"));
    StatusBar1->setText(QStringLiteral("  F2-输入商品编码 F3-查询 F8-选中 F9-新增 F5-保存 Esc-退出"));
    SpeedButton5->show();
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_SelectSP::AddGoods);
    // Ties the button to the registration of the goods form, the same name AddGoods() checks
    // before opening it.
    FormRegistry::bindEnabled(SpeedButton5, kGoodsDialog);

    // Both grids get the same columns except one: the first shows the stock quantity kcsl, the
    // second the last delivery date rq. Each of these two fields exists only in the query of its
    // own tab, so a change here needs the matching change in queryText().
    for (int g = 0; g < 2; ++g) {
        DBGridEh* grid = g == 0 ? DBGridEh1 : DBGridEh2;
        grid->addColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"), 100);
        grid->addColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 160);
        grid->addColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
        grid->addColumn(QStringLiteral("P_pz"), QStringLiteral("基本配置"), 120);
        grid->addColumn(QStringLiteral("P_gn"), QStringLiteral("主要功能"), 120);
        grid->addColumn(QStringLiteral("cx"), QStringLiteral("商品类型"), 80);
        if (g == 0) grid->addColumn(QStringLiteral("kcsl"), QStringLiteral("库存数量"), 70);
        else grid->addColumn(QStringLiteral("rq"), QStringLiteral("最后供货日期"), 130);
        grid->addColumn(QStringLiteral("P_PurchasePrice1"), QStringLiteral("计划进价1"), 70);
        grid->addColumn(QStringLiteral("P_PurchasePrice2"), QStringLiteral("计划进价2"), 70);
        grid->addColumn(QStringLiteral("P_PurchasePrice3"), QStringLiteral("计划进价3"), 70);
        grid->addColumn(QStringLiteral("P_Address"), QStringLiteral("产地"), 100);
        grid->addColumn(QStringLiteral("P_StockUp"), QStringLiteral("库存上限"), 60);
        grid->addColumn(QStringLiteral("P_StockDown"), QStringLiteral("库存下限"), 60);
        grid->addColumn(QStringLiteral("P_BZ"), QStringLiteral("备注"), 120);
        grid->setColumnKind({"P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3"}, ColumnKind::Money);
        grid->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
        grid->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    }

    const struct {
        const char* field;
        const char* title;
        int width;
    } lines[] = {{"P_ID", "商品编号", 100}, {"P_Name", "商品名称", 160}, {"ys", "颜色", 60}, {"ch", "串号", 140},
                 {"T_P_Unit", "单位", 40},  {"pz", "基本配置", 120},   {"dj", "单价", 80}, {"sl", "数量", 60},
                 {"zje", "总金额", 90},     {"bz", "备注", 120}};
    for (const auto& c : lines) DBGridEh3->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh3->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    DBGridEh3->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    // Price, quantity and remark stay editable in the chosen lines. The amount is locked because
    // it is derived from price and quantity.
    for (const char* f : {"P_ID", "P_Name", "ys", "ch", "T_P_Unit", "pz", "zje"})
        DBGridEh3->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);

    addGoodsMenu(true, true);
    // The menu actions are looked up by object name and used without a null check, so they have to
    // exist by this point.
    connect(PopupMenu1->findChild<QAction*>(QStringLiteral("N3")), &QAction::triggered, this, &TF_SelectSP::AddGoods);
    connect(PopupMenu1->findChild<QAction*>(QStringLiteral("N5")), &QAction::triggered, this, [this] { done(QDialog::Rejected); });
    PopupMenu2->findChild<QAction*>(QStringLiteral("N6"))->setVisible(false);
    finishSetup({QStringLiteral("DBGridEh1"), QStringLiteral("DBGridEh2")});
    // Comes last, when the columns and both data sets are in place to take the rows.
    Query();
}

// Tab 1 starts from the movements with zt=2 of the supplier DW_ID, grouped to one row per goods
// with its latest date: deliveries on 3 May and 9 June give a single row showing 9 June. The inner
// join drops goods this supplier never delivered. DW_ID therefore has to be set before that tab is
// queried.
QString TF_SelectSP::queryText(int tab) const
{
    const QString filters = searchFilters();
    if (tab == 1) {
        return QStringLiteral("select a.*, b.NoteName as cx, d.rq from PartBasic a inner join "
                              "(select P_ID, max(Date_Time) as rq from StockChange where zt=2 and DW_ID=") +
               QuotedStr(DW_ID) +
               QStringLiteral(" group by P_ID) d on a.P_ID=d.P_ID left join Part_Class b on a.P_Specifications=b.Child_Num "
                              "where a.P_StopUse=0") +
               filters;
    }
    // Stock is summed per goods in the subquery first, so a goods with rows of 3 and 4 appears
    // once with 7. The left join keeps goods without any stock row, and coalesce shows them as 0.
    return QStringLiteral("select ") + goodsColumns(QStringLiteral("a")) +
           QStringLiteral(", b.NoteName as cx, coalesce(c.kcsl, 0) as kcsl from PartBasic a left join Part_Class b on "
                          "a.P_Specifications=b.Child_Num left join (select P_ID, sum(Part_SL) as kcsl from Stock group by P_ID) c "
                          "on a.P_ID=c.P_ID where a.P_StopUse=0") +
           filters;
}

// Takes the current row of either goods grid to the entry dialog and turns the answer into
// document lines. Tag, set by the opener, changes the dialog: 1 relabels the price, 2 leaves out
// serial numbers.
void TF_SelectSP::Select_Spxx(tp::ClientDataSet& ds)
{
    if (!ds.Active() || ds.IsEmpty()) return;
    const QString pid = str(ds, "P_ID");
    TF_Temp_SL1 dlg(this);
    dlg.Tag = Tag;
    dlg.Label2->setText(pid);
    dlg.Label4->setText(str(ds, "P_Name"));
    dlg.Label6->setText(str(ds, "p_gn"));
    dlg.p_pz = str(ds, "P_pz");
    // The latest purchase price is the starting proposal; the prices added below are the
    // alternatives to it.
    dlg.AdvEdit2->setValue(num(ds, "Lately_PurchasePrice"));
    dlg.AdvEdit3->setValue(1);
    dlg.PurchasePrice = num(ds, "Lately_PurchasePrice");
    if (Tag == 1) {
        dlg.Label_dj->setText(QStringLiteral("报溢价："));
        dlg.Label_dj2->setText(QStringLiteral("报溢价："));
        dlg.DBGridEh1->setColumnTitle(QStringLiteral("dj"), QStringLiteral("报溢价"));
    }
    dlg.addPrice(QStringLiteral("计划进价1："), num(ds, "P_PurchasePrice1"));
    dlg.addPrice(QStringLiteral("计划进价2："), num(ds, "P_PurchasePrice2"));
    dlg.addPrice(QStringLiteral("计划进价3："), num(ds, "P_PurchasePrice3"));
    dlg.addPrice(QStringLiteral("最近进价："), num(ds, "Lately_PurchasePrice"));
    // A price locked in the chosen lines must be locked here too, or the dialog would be a way
    // around that restriction.
    if (lineColumnReadOnly(QStringLiteral("dj"))) {
        dlg.AdvEdit2->setReadOnly(true);
        dlg.AdvEdit6->setReadOnly(true);
        dlg.SpeedButton10->setEnabled(false);
    }
    // This case skips the serial number lookup altogether, so the goods is always entered by
    // quantity.
    if (Tag == 2) {
        dlg.CheckBox1->hide();
        dlg.setHasSerials(false);
    } else {
        bool serial = false;
        {
            // The block ends the busy cursor before the dialog is run.
            tp::BusyCursor busy;
            serial = U_Public::pd_CHjh(pid);
        }
        dlg.setHasSerials(serial);
    }

    if (dlg.exec() == QDialog::Accepted) {
        tp::BusyCursor busy;
        // Holds what all lines of this choice share; each serial-numbered unit below starts from a
        // copy.
        Line l;
        l.pid = pid;
        l.name = str(ds, "P_Name");
        l.unit = str(ds, "P_Unit");
        l.gn = str(ds, "p_gn");
        l.kcsp = int(num(ds, "Kc_SP"));
        l.bz = dlg.AdvEdit5->text();
        l.dzl = 1;
        // Goods with serial numbers but an empty unit list take the other branch and become one
        // line with the typed price and quantity.
        if (dlg.hasSerials() && !dlg.ClientDataSet1->IsEmpty()) {
            // In the order the list shows them: newest first; the chosen lines' grid and its sums
            // are drawn once for the batch, not once a unit.
            tp::ClientDataSet& units = *dlg.ClientDataSet1;
            CDS_Select->DisableControls();
            units.First();
            while (!units.Eof()) {
                Line ul = l;
                ul.ch = units.FieldByName(QStringLiteral("ch")).AsString();
                ul.ys = units.FieldByName(QStringLiteral("ys")).AsString();
                ul.pz = units.FieldByName(QStringLiteral("pz")).AsString();
                ul.dj = units.FieldByName(QStringLiteral("dj")).AsFloat();
                // One line per unit: three units at 100 give three lines of quantity 1 and amount
                // 100, which the footers add up to 3 and 300.
                ul.sl = 1;
                appendLine(ul, ul.dj * ul.sl);
                units.Next();
            }
            // Has to pair with DisableControls() above, otherwise the grid of chosen lines would
            // stop following its data.
            CDS_Select->EnableControls();
        } else {
            l.dj = dlg.AdvEdit2->value();
            l.sl = dlg.AdvEdit3->value();
            appendLine(l, l.dj * l.sl);
        }
    }
    // Runs after a cancelled dialog as well, but not after the early return for an empty data set.
    afterChoice();
}

bool TF_SelectSP::linePrices(const QString& pid, QList<std::pair<QString, double>>& prices) { return PurchasePrices(pid, prices); }

// Does nothing when the goods form is not registered or the user lacks the right to add goods. The
// button and the menu action N3 both lead here, so the checks cover both.
void TF_SelectSP::AddGoods()
{
    if (!FormRegistry::has(kGoodsDialog)) return;
    if (!U_Public::CheckRight(tp::Rights::GoodsAdd)) return;
    bool saved = false;
    // The handler captures saved by reference and the flag is read straight after the call, so
    // this depends on open() returning only once the form has closed.
    FormRegistry::open(kGoodsDialog, [this, &saved](QWidget* form) {
        form->setProperty("Tag", 1);
        if (auto* tree = form->findChild<QTreeWidget*>()) {
            // Gives the form the category tree already loaded in the picker and opens its first
            // node.
            U_Public::CopyTreeView(RzTreeView1, tree);
            if (tree->topLevelItemCount() > 0) tree->topLevelItem(0)->setExpanded(true);
        }
        if (auto* dlg = qobject_cast<QDialog*>(form)) connect(dlg, &QDialog::accepted, this, [&saved] { saved = true; });
    });
    // Only an accepted form triggers the query again, so that the new goods can appear; after a
    // cancel the list stays as it was.
    if (saved) Query();
}
