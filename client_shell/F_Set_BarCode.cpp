/*
 * Lists the goods with their label quantities and prints the labels. Query turns the category box,
 * the search text and the check box into one SELECT and loads the result into CDS_Tm, which the
 * grid displays; the other actions work on that dataset, either on its current row or as a whole.
 * Quantity changes reach the server first and the local row afterwards, so a refused change leaves
 * the list as it was. The category text and m_categoryFilter form a pair that takeCategory sets
 * together and Query reads together. The form registration for the printing windows stands at the
 * end.
 */
#include "client_shell/F_Set_BarCode.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_Report.h"
#include "client_shell/F_TM_SL.h"
#include "client_shell/F_TM_SetReport.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsShell.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Serves as the box's initial text, as the root caption takeCategory recognises and as the value
// Query takes to mean "no category condition", so all three depend on the same string.
const QString AllTypes = QStringLiteral("所有类型");
}

// The constructor itself runs no query, which is why the actions below check that the dataset is
// active before they touch a row.
TF_Set_BarCode::TF_Set_BarCode(QWidget* parent) : TDockForm(parent)
{
    setObjectName(QStringLiteral("F_Set_BarCode"));
    setWindowTitle(QStringLiteral("条码打印"));
    // Closing destroys the window together with its child dataset, so a pointer to it must not be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    CDS_Tm = new tp::ClientDataSet(QStringLiteral("CDS_Tm"), this);
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };

    RzButtonEdit1 = new QLineEdit(AllTypes, this);
    RzButtonEdit1->setObjectName(QStringLiteral("RzButtonEdit1"));
    // Read-only, because the text must change only together with m_categoryFilter; takeCategory
    // does both.
    RzButtonEdit1->setReadOnly(true);
    BtnCategory = new QToolButton(this);
    BtnCategory->setObjectName(QStringLiteral("BtnCategory"));
    BtnCategory->setText(QStringLiteral("…"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CheckBox1 = new QCheckBox(QStringLiteral("只显示有数量的记录"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BtnQuery = button("BtnQuery", QStringLiteral("查询"));
    BtnSetSl = button("BtnSetSl", QStringLiteral("设置数量"));
    BtnClear = new QToolButton(this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    BtnClear->setText(QStringLiteral("清除数量"));
    // A click opens the menu at once; the button has no action of its own.
    BtnClear->setPopupMode(QToolButton::InstantPopup);
    ClearMenu = new QMenu(BtnClear);
    QAction* clearOne = ClearMenu->addAction(QStringLiteral("清除当前打印数量"), this, &TF_Set_BarCode::ClearCurrent);
    clearOne->setObjectName(QStringLiteral("N_ClearCurrent"));
    QAction* clearAll = ClearMenu->addAction(QStringLiteral("清除所有打印数量"), this, &TF_Set_BarCode::ClearAll);
    clearAll->setObjectName(QStringLiteral("N_ClearAll"));
    BtnClear->setMenu(ClearMenu);
    BtnSetup = button("BtnSetup", QStringLiteral("条码设置"));
    BtnPrint = button("BtnPrint", QStringLiteral("打印条码"));
    BtnExit = button("BtnExit", QStringLiteral("退出"));

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(CDS_Tm);
    const struct {
        const char* field;
        const char* title;
    } columns[] = {{"P_ID", "商品编码"},      {"P_Name", "商品名称"}, {"NoteName", "商品类型"}, {"P_RetailPrice", "零售价"},
                   {"P_Member_Price", "会员价"}, {"P_tm", "条码"},      {"P_Unit", "单位"},       {"p_pz", "基本配置"},
                   {"p_gn", "主要功能"},       {"TM_SL", "打印数量"}};
    for (const auto& c : columns) DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
    DBGridEh1->setColumnKind({"P_RetailPrice", "P_Member_Price"}, ColumnKind::Money);
    // This caption and the count under the next column read as one phrase, the number of records;
    // the sum under TM_SL is the number of labels asked for by the listed goods.
    DBGridEh1->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    DBGridEh1->setFooter(QStringLiteral("TM_SL"), FooterValueType::Sum);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("设置数量"), this, &TF_Set_BarCode::SetQuantity)->setObjectName(QStringLiteral("N_SetSl"));
    PopupMenu1->addAction(QStringLiteral("条码打印"), this, &TF_Set_BarCode::PrintLabels)->setObjectName(QStringLiteral("N_Print"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports the click position in viewport coordinates, so it is the
    // viewport that maps it to the screen; mapping from the grid would shift the menu by the
    // header and frame.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(at)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SetQuantity(); });

    // the category panel, shown over the list by the box's button
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    RzTreeView1 = new QTreeWidget(Panel1);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    BtnTreeOk = new QPushButton(QStringLiteral("确定"), Panel1);
    BtnTreeOk->setObjectName(QStringLiteral("BtnTreeOk"));
    BtnTreeCancel = new QPushButton(QStringLiteral("取消"), Panel1);
    BtnTreeCancel->setObjectName(QStringLiteral("BtnTreeCancel"));
    auto* pv = new QVBoxLayout(Panel1);
    pv->addWidget(RzTreeView1);
    auto* pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(BtnTreeOk);
    pb->addWidget(BtnTreeCancel);
    pv->addLayout(pb);
    // The panel is in no layout, so it needs an explicit size here and a position each time it
    // opens.
    Panel1->resize(300, 320);
    Panel1->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("商品类型："), this));
    top->addWidget(RzButtonEdit1);
    top->addWidget(BtnCategory);
    top->addWidget(new QLabel(QStringLiteral("商品编码或名称："), this));
    top->addWidget(Edit1, 1);
    top->addWidget(CheckBox1);
    top->addWidget(BtnQuery);
    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BtnSetSl, BtnClear, BtnSetup, BtnPrint}) tools->addWidget(w);
    tools->addStretch();
    tools->addWidget(BtnExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(tools);
    v->addWidget(DBGridEh1, 1);

    connect(BtnCategory, &QToolButton::clicked, this, [this] {
        // Puts the panel's top left corner at the box's bottom left corner, in this window's
        // coordinates. It is worked out on each opening because the box can move when the window
        // is laid out again.
        Panel1->move(RzButtonEdit1->mapTo(this, QPoint(0, RzButtonEdit1->height())));
        Panel1->show();
        Panel1->raise();
        RzTreeView1->setFocus();
    });
    connect(BtnTreeOk, &QPushButton::clicked, this, &TF_Set_BarCode::takeCategory);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { takeCategory(); });
    connect(BtnTreeCancel, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(BtnQuery, &QPushButton::clicked, this, &TF_Set_BarCode::Query);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Set_BarCode::Query);
    connect(CheckBox1, &QCheckBox::toggled, this, &TF_Set_BarCode::Query);
    connect(BtnSetSl, &QPushButton::clicked, this, &TF_Set_BarCode::SetQuantity);
    connect(BtnSetup, &QPushButton::clicked, this, &TF_Set_BarCode::Setup);
    connect(BtnPrint, &QPushButton::clicked, this, &TF_Set_BarCode::PrintLabels);
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);

    CategoryTrees::copyTo(CategoryTrees::Kind::Goods, RzTreeView1);
    if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);
    // Both calls take the whole form, so they come after the grid and its columns exist.
    U_Public::SetDBGrid(this);
    U_Public::RestoreGridLayouts(this);
}

void TF_Set_BarCode::SaveGridLayouts() { U_Public::SaveGridLayouts(this); }

// Applies the selected tree node as the category condition and searches again at once. With no
// node selected it returns early and the panel stays open.
void TF_Set_BarCode::takeCategory()
{
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    if (!node) return;
    const TTree_NodeDate* data = U_Public::NodeData(node);
    // The root counts as "no condition", whether it is known by its caption or by its code; a node
    // may carry no data, hence the null check before the code is read.
    if (node->text(0) == AllTypes || (data && data->Num == U_Public::TopNodeCode)) {
        RzButtonEdit1->setText(AllTypes);
        m_categoryFilter.clear();
    } else {
        RzButtonEdit1->setText(node->text(0));
        m_categoryFilter = U_Public::CategoryFilter(node);
    }
    Panel1->hide();
    Query();
    Edit1->setFocus();
}

// Rebuilds the whole statement from the present state of the controls on each call. The base text
// already has a WHERE, so each optional condition can simply start with " and".
void TF_Set_BarCode::Query()
{
    tp::BusyCursor busy;
    // The join drops goods whose P_Specifications matches no Child_Num. P_Type and P_Brand have no
    // grid column, but SetQuantity reads them from the row, so they must stay in the select list.
    QString sql = QStringLiteral(
        "select p_id,p_name,P_Type,P_Tm,P_Brand,P_Unit,P_Address,P_RetailPrice,P_Member_Price,NoteName,TM_SL,p_gn,p_pz "
        "from PartBasic,Part_Class where PartBasic.P_Specifications=Part_Class.Child_Num and P_StopUse=0 and Kc_SP=0");
    // The filter is spliced in as a ready list: '01','0102' gives "P_Specifications in
    // ('01','0102')". An empty one is skipped, because "in ()" is not valid SQL.
    if (RzButtonEdit1->text() != AllTypes && !m_categoryFilter.isEmpty())
        sql += QStringLiteral(" and P_Specifications in (") + m_categoryFilter + QStringLiteral(")");
    const QString text = Edit1->text().trimmed();
    if (!text.isEmpty()) {
        QStringList any;
        // One match in any of the five fields is enough. The parentheses added below keep the ORs
        // together; without them a match on a later field would bypass the category and stop-use
        // conditions.
        for (const char* f : {"P_ID", "P_Name", "P_NameShort", "P_Type", "P_Tm"})
            any << QString::fromLatin1(f) + QStringLiteral(" like ") + U_Public::LikeStr(text) + U_Public::LikeEscape;
        sql += QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + QStringLiteral(")");
    }
    // Rows with a null TM_SL drop out as well, since comparing null with 0 is not true in SQL.
    if (CheckBox1->isChecked()) sql += QStringLiteral(" and TM_SL<>0");
    U_Public::Select_SQL(sql, *CDS_Tm);
    // Leaves the search text selected so that the next typed text replaces it.
    Edit1->selectAll();
    Edit1->setFocus();
}

// The dialog stores the new quantity on the server before it accepts, so only the local row is
// updated here. This avoids a new query; a row set to 0 therefore stays listed until the next
// Query, even with the check box on.
void TF_Set_BarCode::SetQuantity()
{
    if (!CDS_Tm->Active() || CDS_Tm->IsEmpty()) return;
    auto txt = [this](const char* f) { return CDS_Tm->FieldByName(QString::fromLatin1(f)).AsString(); };
    TF_TM_SL dlg(this);
    dlg.setGoods(txt("P_ID"), txt("P_Name"), txt("P_Unit"), txt("P_Type"), txt("P_Brand"),
                 CDS_Tm->FieldByName(QStringLiteral("TM_SL")).AsInteger());
    if (dlg.exec() != QDialog::Accepted) return;
    CDS_Tm->Edit();
    CDS_Tm->FieldByName(QStringLiteral("TM_SL")).setAsInteger(dlg.quantity());
    CDS_Tm->Post();
}

// Uses the same statement as the quantity dialog, with 0 as the count. If the server call fails,
// the method returns before the local row is edited.
void TF_Set_BarCode::ClearCurrent()
{
    if (!CDS_Tm->Active() || CDS_Tm->IsEmpty()) return;
    tp::BusyCursor busy;
    const QString pid = CDS_Tm->FieldByName(QStringLiteral("P_ID")).AsString();
    if (!U_Public::Exec_SQL(tp::Statements::shell::labelCountSet, {0, pid})) return;
    CDS_Tm->Edit();
    CDS_Tm->FieldByName(QStringLiteral("TM_SL")).setAsInteger(0);
    CDS_Tm->Post();
}

void TF_Set_BarCode::ClearAll()
{
    if (!CDS_Tm->Active() || CDS_Tm->IsEmpty()) return;
    tp::BusyCursor busy;
    // The statement takes no parameters, so the category and search text on screen do not narrow
    // it. Query then reloads the list instead of editing the rows one by one.
    if (!U_Public::Exec_SQL(tp::Statements::shell::labelCountClearAll, {})) return;
    Query();
}

// The dialog's result is not needed: it stores its choices itself, and PrintLabels reads Tm_lx
// afresh at each print.
void TF_Set_BarCode::Setup()
{
    TF_TM_SetReport dlg(this);
    dlg.exec();
}

// Works on the whole dataset, not just the current row. The fill comes first, because Print_TM
// takes no arguments and gets nothing from here; the inner block ends the busy cursor before
// printing starts.
void TF_Set_BarCode::PrintLabels()
{
    if (!CDS_Tm->Active() || CDS_Tm->IsEmpty()) return;
    {
        tp::BusyCursor busy;
        U_Print::Fill_TM_String(*CDS_Tm, U_Public::Tm_lx);
    }
    U_Print::Print_TM();
}

// The label window opens docked, under the same name as the object name its constructor sets; the
// report window opens as a modal dialog.
void registerPrintForms()
{
    FormRegistry::Register(tp::forms::TF_Set_BarCode, QStringLiteral("条码打印"),
                           FormRegistry::docked<TF_Set_BarCode>(QStringLiteral("F_Set_BarCode")));
    FormRegistry::Register(tp::forms::TF_Report, QStringLiteral("报表设计"), FormRegistry::modal<TF_Report>());
}
