/*
 * Builds the goods window on TMasterList: goodsList() hands the base its query, search columns and
 * captions, and the constructor adds the commands, the columns, the stock grid and the menus.
 * Commands share the current row of CDS_Spxx. Disabling one goods or changing its code alters that
 * row in place after the server accepted it, whereas batch pricing and disabling empty goods run
 * Query() again. Adding and editing pass through TF_PartBasic and end in afterDialog(). The stock
 * grid follows the current row while it is shown.
 */
#include "F_Part.h"

#include "F_M_Input_new.h"
#include "F_PartBasic.h"
#include "F_Part_ChangeSpid.h"
#include "F_SetPrice.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/Exception.h"
#include "protocol/StatementsMaster.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

TMasterList::Setup goodsList()
{
    TMasterList::Setup s;
    s.form = QStringLiteral("F_Part");
    s.caption = QStringLiteral("商品信息");
    s.dataSet = QStringLiteral("CDS_Spxx");
    s.kind = CategoryTreeEditor::Kind::Goods;
    // The left join keeps goods whose category code has no match in Part_Class; their cx is then
    // null. The text must end inside the where clause, because disabledCondition below starts with
    // "and" and can only follow a condition.
    s.baseQuery = QStringLiteral(
        " select P_ID,P_Name,P_NameShort,P_Type,P_Specifications,P_Tm,P_Brand,P_Unit,P_Tm1,Kc_SP,P_A_Unit,Unit_Connec,"
        "Unit_Connec_BZ,P_Costing,P_StockUp,P_StockDown,P_Useful_Life,P_Address,P_BZ,P_StopUse,P_PurchasePrice1,"
        "P_PurchasePrice2,P_PurchasePrice3,P_TradePrice1,P_TradePrice2,P_TradePrice3,P_RetailPrice,P_MinimumPrice,"
        "P_Member_Price,Lately_PurchasePrice,NoteName as cx,tc,Tc_Money,p_pz,p_gn,bxq from PartBasic left join Part_Class "
        "on PartBasic.P_Specifications=Part_Class.Child_Num where P_ID<>''");
    s.searchColumns = {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_NameShort"), QStringLiteral("P_Type"),
                       QStringLiteral("P_tm")};
    s.searchLabel = QStringLiteral("请输入商品编码或名称：");
    s.disabledCaption = QStringLiteral("显示禁用商品");
    s.disabledCondition = QStringLiteral(" and P_StopUse=0");
    s.typeColumn = QStringLiteral("P_Specifications");
    s.codeField = QStringLiteral("P_ID");
    // P_Specifications holds the category's code, the key of the join above, and cx is the caption
    // belonging to it.
    s.typeCodeField = QStringLiteral("P_Specifications");
    s.typeCaptionField = QStringLiteral("cx");
    s.itemWord = QStringLiteral("商品");
    s.status = QStringLiteral("  F2-隐藏类型 F3-添加商品 F4-修改商品 F5-删除商品 F6-批量调价 F7-导出商品 F8-导入商品 F9-打印 Esc-退出");
    return s;
}

// For exceptions raised on this side, such as during an export; LocalMessage() words them as local
// ones.
void localFailure(const std::exception& e) { tp::Msg::Info(U_Public::LocalMessage(QString::fromUtf8(e.what()))); }

} // namespace

TF_Part::TF_Part(QWidget* parent) : TMasterList(goodsList(), parent)
{
    // One entry ties together a button, its caption, its key and its slot, so click and key cannot
    // drift apart. The captions repeat the key list in goodsList()'s status text, which has to be
    // changed by hand.
    const struct {
        QPushButton** button;
        const char* name;
        const char* text;
        int key;
        void (TF_Part::*slot)();
    } commands[] = {
        {&SpeedButton1, "SpeedButton1", "隐藏类型", Qt::Key_F2, &TF_Part::ToggleTypes},
        {&SpeedButton2, "SpeedButton2", "添加商品", Qt::Key_F3, &TF_Part::AddGoods},
        {&SpeedButton3, "SpeedButton3", "修改商品", Qt::Key_F4, &TF_Part::EditGoods},
        {&SpeedButton4, "SpeedButton4", "删除商品", Qt::Key_F5, &TF_Part::DeleteGoods},
        {&SpeedButton5, "SpeedButton5", "批量调价", Qt::Key_F6, &TF_Part::SetPrices},
        {&SpeedButton6, "SpeedButton6", "导出商品", Qt::Key_F7, &TF_Part::ExportGoods},
        {&SpeedButton7, "SpeedButton7", "导入商品", Qt::Key_F8, &TF_Part::ImportGoods},
        {&SpeedButton8, "SpeedButton8", "打印", Qt::Key_F9, &TF_Part::PrintGoods},
    };
    for (const auto& c : commands) {
        QPushButton* b = Picker::button(this, c.name, QString::fromUtf8(c.text));
        // A click leaves the keyboard focus where it was, for example in the grid, and Tab skips
        // the buttons.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, c.slot);
        // The slot is copied into the lambda because c and the commands table are gone once the
        // constructor returns, long before a key is pressed.
        bindKey(c.key, [this, slot = c.slot] { (this->*slot)(); });
        toolBar()->addWidget(b);
        *c.button = b;
    }
    SpeedButton9 = Picker::button(this, "SpeedButton9", QStringLiteral("退出"));
    SpeedButton9->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton9, &QPushButton::clicked, this, &QWidget::close);
    toolBar()->addWidget(SpeedButton9);
    toolBar()->addStretch(1);

    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"P_ID", "商品编码", 100},         {"P_Name", "商品名称", 160},        {"P_NameShort", "名称简码", 80},
                   {"P_Unit", "单位", 40},            {"cx", "商品类型", 80},             {"P_Pz", "基本配置", 120},
                   {"P_Gn", "主要功能", 120},         {"P_Tm", "条码", 100},              {"P_StopUse", "是否禁用", 60},
                   {"P_PurchasePrice1", "计划进价1", 70}, {"P_PurchasePrice2", "计划进价2", 70}, {"P_PurchasePrice3", "计划进价3", 70},
                   {"P_TradePrice1", "批发价格1", 70}, {"P_TradePrice2", "批发价格2", 70}, {"P_TradePrice3", "批发价格3", 70},
                   {"P_RetailPrice", "零售价格", 70}, {"P_MinimumPrice", "最低售价", 70}, {"P_Member_Price", "会员售价", 70},
                   {"P_Address", "生产厂商", 100},    {"P_StockUp", "库存上限", 60},      {"P_StockDown", "库存下限", 60},
                   {"P_BZ", "备注", 120}};
    for (const auto& c : columns) DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh1->setColumnKind({"P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3", "P_TradePrice1", "P_TradePrice2", "P_TradePrice3", "P_RetailPrice", "P_MinimumPrice", "P_Member_Price"}, ColumnKind::Money);
    DBGridEh1->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    DBGridEh1->setFrozenCols(2); // the code and the name stay while the prices scroll
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Part::EditGoods);

    CDS_Stock = new tp::ClientDataSet(QStringLiteral("CDS_Stock"), this);
    DBGridEh2 = new DBGridEh(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setTag(0);
    DBGridEh2->setDataSet(CDS_Stock);
    DBGridEh2->addColumn(QStringLiteral("P_ID"), QStringLiteral("商品编号"), 100);
    DBGridEh2->addColumn(QStringLiteral("W_Name"), QStringLiteral("所在仓库"), 120);
    DBGridEh2->addColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 80);
    DBGridEh2->addColumn(QStringLiteral("Part_CB"), QStringLiteral("成本价"), 80);
    DBGridEh2->addColumn(QStringLiteral("Part_ZJE"), QStringLiteral("库存总价"), 90);
    DBGridEh2->setColumnKind({"Part_CB", "Part_ZJE"}, ColumnKind::Money);
    DBGridEh2->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh2->setFooter(QStringLiteral("Part_SL"), FooterValueType::Sum);
    DBGridEh2->setFooter(QStringLiteral("Part_ZJE"), FooterValueType::Sum);
    // Double-clicking a stock row edits the current goods of the main grid, which is the goods the
    // stock rows were queried for.
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, &TF_Part::EditGoods);
    DBGridEh2->hide();
    gridArea()->addWidget(DBGridEh2);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("添加商品"), this, &TF_Part::AddGoods);
    PopupMenu1->addAction(QStringLiteral("修改商品"), this, &TF_Part::EditGoods);
    PopupMenu1->addAction(QStringLiteral("删除商品"), this, &TF_Part::DeleteGoods);
    PopupMenu1->addSeparator();
    // Connected to the action's triggered signal, so a click runs DisableGoods(), while
    // setChecked() from the menu handler only moves the tick.
    N_Disable = PopupMenu1->addAction(QStringLiteral("禁用商品"), this, &TF_Part::DisableGoods);
    N_Disable->setObjectName(QStringLiteral("N_Disable"));
    N_Disable->setCheckable(true);
    N_ChangeCode = PopupMenu1->addAction(QStringLiteral("更换商品编号"), this, &TF_Part::ChangeCode);
    N_ChangeCode->setObjectName(QStringLiteral("N_ChangeCode"));
    N_StockDetail = PopupMenu1->addAction(QStringLiteral("显示库存明细"));
    N_StockDetail->setObjectName(QStringLiteral("N_StockDetail"));
    N_StockDetail->setCheckable(true);
    // Uses toggled rather than triggered, since ShowStockDetail() needs the new state as its
    // argument.
    connect(N_StockDetail, &QAction::toggled, this, &TF_Part::ShowStockDetail);
    N_DisableEmpty = PopupMenu1->addAction(QStringLiteral("禁用0库存商品"), this, &TF_Part::DisableEmptyGoods);
    N_DisableEmpty->setObjectName(QStringLiteral("N_DisableEmpty"));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh1); });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const tp::Field stop = CDS_Spxx()->FindField(QStringLiteral("P_StopUse"));
        // The tick is worked out afresh at each opening, because clicking the action flips it even
        // when the server call then fails. The field is tested before it is read, as FindField()
        // may come back without one.
        N_Disable->setChecked(CDS_Spxx()->Active() && !CDS_Spxx()->IsEmpty() && stop && stop.AsBoolean());
        // In an item view the requested position is in viewport coordinates; mapping it from the
        // grid itself would shift the menu by the header and frame.
        PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(pos));
    });
    auto* stockMenu = new QMenu(this);
    stockMenu->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh2); });
    DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2, &QWidget::customContextMenuRequested, this,
            [this, stockMenu](const QPoint& pos) { stockMenu->popup(DBGridEh2->viewport()->mapToGlobal(pos)); });

    // Moving through the list costs a stock query per row, so it is skipped while the detail is
    // hidden. isVisibleTo(this) ignores whether the window itself is on screen, so the detail
    // keeps up even then.
    connect(CDS_Spxx(), &tp::ClientDataSet::currentChanged, this, [this] {
        if (DBGridEh2->isVisibleTo(this)) refreshStockDetail();
    });
    finishSetup();
}

void TF_Part::ToggleTypes()
{
    // isHidden() is the panel's own flag, so the switch also works while the window is not
    // showing. The caption is chosen after the change and names what the next press will do.
    Panel_Type->setVisible(Panel_Type->isHidden());
    SpeedButton1->setText(Panel_Type->isHidden() ? QStringLiteral("显示类型") : QStringLiteral("隐藏类型"));
}

// Both callers run this whatever exec() returned, so goods stored or categories edited before the
// dialog was cancelled still reach the list.
void TF_Part::afterDialog(TF_PartBasic& d)
{
    showStored(d);
    // the dialog's category edits, without a query
    copyTreeFrom(d.typeTree());
}

void TF_Part::AddGoods()
{
    if (!U_Public::CheckRight(tp::Rights::GoodsAdd)) return;
    TF_PartBasic d(this);
    // The dialog works on a copy of the tree; afterDialog() copies it back, which is how category
    // edits made there arrive here.
    U_Public::CopyTreeView(RzTreeView1, d.typeTree());
    if (d.typeTree()->topLevelItemCount() > 0) d.typeTree()->topLevelItem(0)->setExpanded(true);
    const QList<QTreeWidgetItem*> sel = RzTreeView1->selectedItems();
    // The category selected in the list becomes the new goods' preset; with no selection, or a
    // node without data, the dialog opens without one.
    if (!sel.isEmpty())
        if (const TTree_NodeDate* n = U_Public::NodeData(sel.first())) d.presetCategory(n->Caption, n->Num);
    d.exec();
    afterDialog(d);
}

void TF_Part::EditGoods()
{
    if (!U_Public::CheckRight(tp::Rights::GoodsChange)) return;
    if (!CDS_Spxx()->Active() || CDS_Spxx()->IsEmpty()) return;
    tp::BusyCursor busy;
    TF_PartBasic d(this);
    U_Public::CopyTreeView(RzTreeView1, d.typeTree());
    d.fillFrom(*CDS_Spxx());
    // The wait cursor covers only the filling; left on, it would stay over the dialog for as long
    // as exec() runs.
    busy.restore();
    d.exec();
    afterDialog(d);
}

void TF_Part::DeleteGoods()
{
    if (!U_Public::CheckRight(tp::Rights::GoodsDelete)) return;
    DeleteMarked();
}

int TF_Part::deleteOne(TServerMethods1Client& server, const QString& code)
{
    return U_Public::Send(server, &TServerMethods1Client::Delete_Spxx, code);
}

// The codes travel as a packet built by codeListPacket() under the name P_id, in one call for the
// whole list. The result of Send() goes back to the base unchanged, as in deleteOne() and
// moveToType().
int TF_Part::deleteMany(TServerMethods1Client& server, const QStringList& codes)
{
    return U_Public::Send(server, &TServerMethods1Client::Delete_Spxx_Pl, codeListPacket(QStringLiteral("P_id"), codes));
}

int TF_Part::moveToType(TServerMethods1Client& server, const QString& typeCode, const QStringList& codes)
{
    return U_Public::Send(server, &TServerMethods1Client::Update_Spxx_lb, typeCode, codeListPacket(QStringLiteral("P_id"), codes));
}

void TF_Part::ExportGoods()
{
    if (!U_Public::CheckRight(tp::Rights::GoodsOutput)) return;
    // Caught here because an exception must not leave a slot: Qt does not support throwing through
    // its signal delivery.
    try {
        U_Public::SaveExcel(DBGridEh1);
    } catch (const std::exception& e) {
        localFailure(e);
    }
}

void TF_Part::PrintGoods()
{
    if (!U_Public::CheckRight(tp::Rights::GoodsOutput)) return;
    U_Public::PrintGrid(DBGridEh1, QStringLiteral("商品信息"));
}

// Works as a switch: goods loaded as enabled end up flagged disabled, and the other way round. The
// server gets just the code, so the new flag is derived from the loaded one, and the row is left
// alone if the call fails.
void TF_Part::DisableGoods()
{
    if (!CDS_Spxx()->Active() || CDS_Spxx()->IsEmpty()) return;
    const QString code = CDS_Spxx()->FieldByName(QStringLiteral("P_ID")).AsString();
    if (!U_Public::ServerCall(&TServerMethods1Client::jy_Spxx, code))
        return;
    // the row stays until the next query, showing its new flag
    const tp::Field stop = CDS_Spxx()->FieldByName(QStringLiteral("P_StopUse"));
    const bool was = stop.AsBoolean();
    CDS_Spxx()->Edit();
    stop.setAsBoolean(!was);
    CDS_Spxx()->Post();
}

void TF_Part::DisableEmptyGoods()
{
    if (!tp::Msg::Question(QStringLiteral("是否要禁用所有0库存的商品?") + QChar(13) + QStringLiteral("禁用后的商品可以在商品设置中修改。")))
        return;
    {
        tp::BusyCursor busy;
        // The block ends the wait cursor before the message box below opens. The list is queried
        // again afterwards because any number of rows may have changed their flag.
        if (!U_Public::Exec_SQL(tp::Statements::master::goodsDisableEmpty, {}))
            return; // the generic call said why
    }
    tp::Msg::Info(QStringLiteral("操作完成！"));
    Query();
}

void TF_Part::ShowStockDetail(bool on)
{
    DBGridEh2->setVisible(on);
    if (on) refreshStockDetail();
}

void TF_Part::refreshStockDetail()
{
    if (!CDS_Spxx()->Active() || CDS_Spxx()->IsEmpty()) {
        // Closing drops the rows of the goods shown before, which would otherwise stay on display
        // with no goods to belong to.
        CDS_Stock->Close();
        return;
    }
    tp::BusyCursor busy;
    // The total is computed per row by the database, so 3 pieces at a cost of 2.50 show 7.50, and
    // the footer adds up these totals. One goods has a row for each of its stock records, listed
    // by id.
    U_Public::Select_SQL(QStringLiteral("select id,W_Name,P_ID,Part_SL,Part_CB,Part_SL*Part_CB as Part_ZJE from Stock where P_ID=") +
                             U_Public::QuotedStr(CDS_Spxx()->FieldByName(QStringLiteral("P_ID")).AsString()) + QStringLiteral(" order by id"),
                         *CDS_Stock);
}

void TF_Part::SetPrices()
{
    if (!U_Public::CheckRight(tp::Rights::GoodsBatchPrice)) return;
    if (!CDS_Spxx()->Active() || CDS_Spxx()->IsEmpty()) return;
    TF_SetPrice d(CDS_Spxx(), this);
    if (d.exec() != QDialog::Accepted) return;
    // Remembers the position, not the code. From row 12 the cursor returns to row 12 of the new
    // list; if that list has only 10 rows, it stays where Query() left it.
    const int keep = CDS_Spxx()->RecNo();
    Query();
    if (keep > 0 && CDS_Spxx()->Active() && keep <= CDS_Spxx()->RecordCount()) CDS_Spxx()->setRecNo(keep);
}

void TF_Part::ImportGoods()
{
    if (!U_Public::CheckRight(tp::Rights::GoodsOutput)) return;
    TF_M_Input_new d(this);
    // The result of exec() is not used and no query follows, so imported goods appear with the
    // next Query().
    d.exec();
}

void TF_Part::ChangeCode()
{
    if (!CDS_Spxx()->Active() || CDS_Spxx()->IsEmpty()) return;
    auto s = [this](const char* f) { return CDS_Spxx()->FieldByName(QString::fromLatin1(f)).AsString(); };
    TF_Part_ChangeSpid d(this);
    // The dialog gets the values as text, with the retail price written to two decimals.
    d.fill(s("P_ID"), s("P_Name"), s("cx"), s("P_Unit"),
           CDS_Spxx()->FieldByName(QStringLiteral("P_RetailPrice")).AsCurrency().toString(2), s("P_Address"));
    if (d.exec() != QDialog::Accepted) return;
    // the row takes the new code without a query
    CDS_Spxx()->Edit();
    // Later commands take the goods' code from this row, so it has to match what was stored; the
    // dialog object is still alive here, which is why its edit can be read after exec().
    CDS_Spxx()->FieldByName(QStringLiteral("P_ID")).setAsString(d.Edit1->text().trimmed());
    CDS_Spxx()->Post();
}
