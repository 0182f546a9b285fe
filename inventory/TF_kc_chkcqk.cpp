/*
 * Lists the serial units in stock and writes corrections to them back to the server. The
 * constructor lays out one grid over CDS_Dj, and runQuery fills that data set with the statement
 * built from the current criteria. The current row of CDS_Dj is what editing and copying work on.
 * An edit carries the row's values into a TF_xgxx dialog, hands the answers to editUnits and then
 * queries again. editUnits is static and uses no form state, so it can be called without a list.
 */
#include "TF_kc_chkcqk.h"

#include "TF_xgxx.h"
#include "Widgets.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/Currency.h"
#include "protocol/MovementKinds.h"
#include "protocol/StatementsInventory.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>


namespace {

TQueryForm::Setup kcChkcqkSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_kc_chkcqk");
    s.caption = QStringLiteral("串号库存情况");
    s.criteria = TQueryForm::Warehouse | TQueryForm::Text;
    s.textLabel = QStringLiteral("商品编码或串号：");
    s.textHint = QStringLiteral("可以输入商品编码、名称、简码或串号查询");
    return s;
}

} // namespace

TF_kc_chkcqk::TF_kc_chkcqk(QWidget* parent) : TQueryForm(kcChkcqkSetup(), parent)
{
    // every warehouse of the system, not only the operator's
    {
        // The box's signals stay blocked during the refill, so nothing connected to it can run
        // while CDS_Dj is still null.
        const QSignalBlocker block(AdvComboBox_ck);
        QComboBox all;
        // The names go into a scratch box first and are then copied, which lets entry 0 of the
        // form's own box stay in front: the removal loop stops at one entry.
        U_Public::Load_AllCkxx(&all);
        while (AdvComboBox_ck->count() > 1) AdvComboBox_ck->removeItem(1);
        for (int i = 0; i < all.count(); ++i) AdvComboBox_ck->addItem(all.itemText(i));
        AdvComboBox_ck->setCurrentIndex(0);
    }
    SpeedButton_xg = toolButton("SpeedButton_xg", QStringLiteral("修改"));
    connect(SpeedButton_xg, &QPushButton::clicked, this, &TF_kc_chkcqk::editUnit);

    const int t = addTab(QStringLiteral("串号库存情况"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Dj"));
    CDS_Dj = dataSet(t);
    DBGridEh* g = grid(t);
    const struct {
        const char* field;
        const char* title;
    } cols[] = {{"id", "单据号"},        {"Date_Time", "入库日期"}, {"zl", "账龄(天)"}, {"ztsm", "单据说明"}, {"P_ID", "商品编码"},
                {"p_name", "商品名称"},  {"P_Unit", "单位"},        {"W_Name", "仓库名称"}, {"CH", "串号"},     {"YS", "颜色"},
                {"PZ", "配置"},          {"sl", "入库数量"},        {"dj", "单价"},       {"zje", "总金额"},    {"U_Name", "操作员"},
                {"Personnel_Name", "经办人"}, {"bz", "备注"}};
    for (const auto& c : cols) g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
    g->setColumnKind({"dj", "zje"}, ColumnKind::Money);
    g->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    // Hiding a column leaves the data set alone, so editUnit can still read P_ID from CDS_Dj.
    for (const char* f : {"P_ID", "Personnel_Name", "bz"}) g->setColumnVisible(QString::fromLatin1(f), false);
    // This text and the count under the next column read as one caption, the number of records.
    g->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    g->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    g->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    g->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    connect(g, &QAbstractItemView::doubleClicked, this, &TF_kc_chkcqk::editUnit);
    gridMenu(t)->addAction(QStringLiteral("修改信息"), this, &TF_kc_chkcqk::editUnit);
    gridMenu(t)->addAction(QStringLiteral("复制串号"), this, &TF_kc_chkcqk::copySerial);
    finishSetup();
}

void TF_kc_chkcqk::runQuery(int)
{
    if (U_Public::Select_SQL(statement(), *CDS_Dj) && !CDS_Dj->IsEmpty()) CDS_Dj->First();
}

// abs drops the sign of sl in both quantity and amount, while dzl enters the amount as stored: dj
// 1200, sl -1 and dzl 1 give sl 1 and zje 1200.
QString TF_kc_chkcqk::statement() const
{
    // zl: whole days from the unit's date to the server's, counting the day it came in
    QString sql = QStringLiteral("select a.id, a.ztsm, a.P_ID, b.P_Name as p_name, a.Dj * a.dzl as sj, a.Date_Time, b.P_Unit, a.dj, "
                                 "a.U_Name, a.W_Name, a.Personnel_Name, a.Settlement, a.bz, a.dj * abs(a.sl) * a.dzl as zje, "
                                 "b.P_Gn as p_gn, days_between(a.Date_Time, getdate()) + 1 as zl, abs(a.sl) as sl, a.ys as YS, "
                                 "a.pz as PZ, a.ch as CH, a.Auto_ID from StockChange a join PartBasic b on a.P_ID = b.P_ID where ") +
                  tp::inStockUnitTest(QStringLiteral("a")) + warehouseFilter(QStringLiteral("a.W_Name"));
    // textMatches needs the "and" added here, while warehouseFilter is appended bare above and so
    // must bring its own or be empty.
    if (!textBlank())
        sql += QStringLiteral(" and ") +
               textMatches({QStringLiteral("a.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("a.ch"), QStringLiteral("b.P_NameShort")});
    return sql + QStringLiteral(" order by a.Auto_ID");
}

bool TF_kc_chkcqk::editUnits(bool allUnits, qint64 autoId, const QString& pid, const QString& colour, const QString& configuration,
                             double price, bool transferCost)
{
    namespace st = tp::Statements::inventory;
    // Converted once, so that price and cost get the same value in the transferred statements,
    // where dj is passed twice.
    const QVariant dj = QVariant::fromValue(tp::Currency::fromDouble(price));
    // The last parameter is the key: autoId for one unit, pid for all units of the goods. The
    // other key is ignored in each case.
    if (!allUnits) {
        if (transferCost) return U_Public::Exec_SQL(st::unitEditOneTransferred, {colour, configuration, dj, dj, autoId});
        return U_Public::Exec_SQL(st::unitEditOne, {colour, configuration, dj, autoId});
    }
    if (transferCost) return U_Public::Exec_SQL(st::unitEditAllOfGoodsTransferred, {colour, configuration, dj, dj, pid});
    return U_Public::Exec_SQL(st::unitEditAllOfGoods, {colour, configuration, dj, pid});
}

void TF_kc_chkcqk::editUnit()
{
    if (!U_Public::CheckRight(tp::Rights::StockColourChange)) return;
    // Double click and the menu entry also lead here, so an empty list has to be caught before any
    // field is read.
    if (!CDS_Dj->Active() || CDS_Dj->IsEmpty()) return;
    // Reads the row that is current at the moment of the call. The P_ID read after the dialog is
    // still the same goods, because the dialog is modal and Query has not run yet.
    auto s = [this](const char* f) { return CDS_Dj->FieldByName(QString::fromLatin1(f)).AsString(); };
    const qint64 autoId = CDS_Dj->FieldByName(QStringLiteral("Auto_ID")).AsLargeInt();
    TF_xgxx dlg(this);
    dlg.fill(s("P_ID"), s("p_name"), s("p_gn"), s("CH"), s("YS"), s("PZ"), CDS_Dj->FieldByName(QStringLiteral("dj")).AsFloat());
    if (dlg.exec() != QDialog::Accepted) return;
    {
        tp::BusyCursor busy;
        // transferCost keeps its default of false, so an edit from this list uses one of the two
        // plain statements.
        editUnits(dlg.allUnits(), autoId, s("P_ID"), dlg.colour(), dlg.configuration(), dlg.price());
    }
    // also after a failed update: the list shows what is stored
    Query();
    // runQuery puts the cursor on the first row, so the edited unit is looked up again by the key
    // saved before the dialog opened.
    if (CDS_Dj->Active()) CDS_Dj->Locate(QStringLiteral("Auto_ID"), autoId);
}

void TF_kc_chkcqk::copySerial()
{
    if (!CDS_Dj->Active() || CDS_Dj->IsEmpty()) return;
    QApplication::clipboard()->setText(CDS_Dj->FieldByName(QStringLiteral("CH")).AsString());
}
