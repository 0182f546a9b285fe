/*
 * Loads the repair items into CDS_List, filtered by the text box and the show-disabled box, and
 * works on the current row from there. Its overrides give the list base the query and the edit
 * dialog with its values, while ToggleDisabled writes one flag to the server and then to the row.
 * setPicker turns the same form into a modal chooser; the flag it sets decides what a double-click
 * does and whether Choose may close the form.
 */
#include "TF_Wx_Wxxm.h"

#include "RepairOrder.h"
#include "TF_Wxxm_Add.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "protocol/StatementsRepair.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

TQueryForm::Setup itemsSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_Wx_Wxxm");
    s.caption = QStringLiteral("维修项目");
    s.criteria = TQueryForm::Text;
    s.textLabel = QStringLiteral("项目编号或名称：");
    s.textHint = QString();
    return s;
}

} // namespace

TF_Wx_Wxxm::TF_Wx_Wxxm(QWidget* parent)
    : TRepairMasterList(itemsSetup(), {QStringLiteral("Wxxm"), QStringLiteral("Wxxm_ID"), QStringLiteral("是否要删除该维修项目信息吗?"), &tp::Statements::repair::itemDelete}, parent)
{
    CheckBox1 = new QCheckBox(QStringLiteral("显示禁用项目"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    addCriterion(CheckBox1);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { Query(); });
    SpeedButton_Select = toolButton("SpeedButton_Select", QStringLiteral("选中"), {}, true);
    SpeedButton_Select->hide();
    connect(SpeedButton_Select, &QPushButton::clicked, this, &TF_Wx_Wxxm::Choose);
    repair::addMenuCommand(gridMenu(0), QStringLiteral("是否禁用"), [this] { ToggleDisabled(); });
    using F = FooterValueType;
    using K = ColumnKind;
    // Each field named here has to be in runQuery's select, which fills the dataset.
    DBGridEh1->setColumns({{"Wxxm_ID", "维修编号", 0, F::StaticText, "记录数："}, {"Wxxm_Mc", "维修名称", 0, F::Count},
                           {"Wxxm_Cb", "维修成本", 0, F::None, {}, K::Money}, {"Wxxm_dj", "维修单价", 0, F::None, {}, K::Money},
                           {"Wxxm_yg", "默认员工"}, {"Wxxm_tc", "维修提成", 0, F::None, {}, K::Money},
                           {"Wxxm_zt", "维修状态", 0, F::None, {}, K::Check}, {"Wxxm_bz", "备注"}});
    // m_picker is read at the click, not here, since setPicker can only run once the constructor
    // is done.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_picker) Choose();
        else exportCurrent();
    });
    finishSetup();
}

void TF_Wx_Wxxm::setPicker()
{
    m_picker = true;
    SpeedButton10->hide();
    SpeedButton_Select->show();
}

void TF_Wx_Wxxm::runQuery(int)
{
    // The "where 1 = 1" lets each filter append its own " and ...": with the box ticked and no
    // text the query is still valid and returns every item.
    QString sql = QStringLiteral("select Wxxm_ID, Wxxm_Mc, Wxxm_Mcjm, Wxxm_Cb, Wxxm_dj, Wxxm_yg, Wxxm_tc, Wxxm_zt, Wxxm_bz from Wxxm where 1 = 1");
    if (!CheckBox1->isChecked()) sql += QStringLiteral(" and Wxxm_zt = 0");
    // Wxxm_Mcjm is searched along with the number and the name, though the grid has no column for
    // it.
    if (!textBlank()) sql += QStringLiteral(" and ") + textMatches({QStringLiteral("Wxxm_ID"), QStringLiteral("Wxxm_Mc"), QStringLiteral("Wxxm_Mcjm")});
    U_Public::Select_SQL(sql, *CDS_List);
}

TRepairMasterDialog* TF_Wx_Wxxm::makeDialog() { return new TF_Wxxm_Add(this); }

void TF_Wx_Wxxm::fillChange(TRepairMasterDialog* dialog)
{
    auto* d = static_cast<TF_Wxxm_Add*>(dialog);
    auto f = [this](const char* n) { return CDS_List->FieldByName(QString::fromLatin1(n)); };
    d->AdvEdit2->setText(f("Wxxm_Mc").AsString());
    d->AdvEdit3->setValue(f("Wxxm_Cb").AsCurrency().toDouble());
    d->AdvEdit4->setValue(f("Wxxm_dj").AsCurrency().toDouble());
    // findText gives -1 for an employee not in the list; qMax turns that into entry 0.
    d->AdvComboBox1->setCurrentIndex(qMax(0, d->AdvComboBox1->findText(f("Wxxm_yg").AsString())));
    d->AdvEdit5->setValue(f("Wxxm_tc").AsCurrency().toDouble());
    d->AdvEdit6->setText(f("Wxxm_bz").AsString());
}

void TF_Wx_Wxxm::ToggleDisabled()
{
    if (!hasRow()) return;
    const bool disabled = !CDS_List->FieldByName(QStringLiteral("Wxxm_zt")).AsBoolean();
    // The server goes first: when the update fails, the row on screen keeps its old flag.
    if (!U_Public::Exec_SQL(tp::Statements::repair::itemSwitch, {disabled, code()})) return;
    // the row stays shown until the next query
    CDS_List->Edit();
    CDS_List->FieldByName(QStringLiteral("Wxxm_zt")).setAsBoolean(disabled);
    CDS_List->Post();
}

// The chosen item is the row current in CDS_List, which the caller can still read after accept().
void TF_Wx_Wxxm::Choose()
{
    if (m_picker && hasRow()) accept();
}
