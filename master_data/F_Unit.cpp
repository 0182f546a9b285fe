/*
 * Keeps a one-column word list in step with the server. The list is loaded once when the dialog is
 * built; after that each add, change or delete goes to the database first and into CDS_Unit only
 * when that succeeded. Add and Change store nothing themselves: they prepare Edit1, set m_changing
 * and open Panel1, and SaveInput later reads that flag to choose between a new row and a rename.
 * Remove works directly on the current row.
 */
#include "F_Unit.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/PickerSupport.h"
#include "protocol/StatementsMaster.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TF_Unit::TF_Unit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Unit"));
    setWindowTitle(QStringLiteral("编辑信息"));
    setModal(true);
    CDS_Unit = new tp::ClientDataSet(QStringLiteral("CDS_Unit"), this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(PageControl1);
    DBGridEh1 = new DBGridEh(page);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(CDS_Unit);
    DBGridEh1->addColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 160);
    DBGridEh1->setFooter(QStringLiteral("P_Unit"), FooterValueType::StaticText, QStringLiteral("记录数："));
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Unit::Change);
    (new QVBoxLayout(page))->addWidget(DBGridEh1);
    PageControl1->addTab(page, QStringLiteral("单位信息"));
    // the other two pages store nothing and are not offered
    PageControl1->setTabVisible(PageControl1->addTab(new QWidget(PageControl1), QStringLiteral("规格信息")), false);
    PageControl1->setTabVisible(PageControl1->addTab(new QWidget(PageControl1), QStringLiteral("型号信息")), false);

    auto button = [this](const char* name, const QString& text) { return Picker::button(this, name, text); };
    Button1 = button("Button1", QStringLiteral("添加"));
    Button2 = button("Button2", QStringLiteral("修改"));
    Button3 = button("Button3", QStringLiteral("删除"));
    Button4 = button("Button4", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_Unit::Add);
    connect(Button2, &QPushButton::clicked, this, &TF_Unit::Change);
    connect(Button3, &QPushButton::clicked, this, &TF_Unit::Remove);
    // Each change is stored when it is made, so leaving has nothing left to confirm and a plain
    // reject will do.
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(QStringLiteral("单位信息："), Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button5 = button("Button5", QStringLiteral("保存"));
    Button6 = button("Button6", QStringLiteral("取消"));
    // Both buttons become children of Panel1, so they appear and vanish together with the input
    // field.
    Button5->setParent(Panel1);
    Button6->setParent(Panel1);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Unit::SaveInput);
    connect(Button5, &QPushButton::clicked, this, &TF_Unit::SaveInput);
    connect(Button6, &QPushButton::clicked, Panel1, &QWidget::hide);
    auto* ph = new QHBoxLayout(Panel1);
    ph->addWidget(Label1);
    ph->addWidget(Edit1, 1);
    ph->addWidget(Button5);
    ph->addWidget(Button6);
    Panel1->hide();

    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) bar->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(Panel1);
    v->addWidget(PageControl1, 1);

    U_Public::SetDBGrid(this);
    tp::OleVariant data;
    if (U_Public::ServerCall(&TServerMethods1Client::Get_dwxx, data, 0))
        CDS_Unit->setData(data);
    if (!CDS_Unit->Active()) {
        // a failed load leaves an empty list that can still take words
        CDS_Unit->addFieldDef(QStringLiteral("P_Unit"), tp::FieldType::String, 50);
        CDS_Unit->CreateDataSet();
    }
    if (!CDS_Unit->IsEmpty()) CDS_Unit->First();
}

// Reads the cells by row number instead of walking with First and Next. An empty list, or a data
// set without the P_Unit column, gives an empty result.
QStringList TF_Unit::units() const
{
    QStringList out;
    const int col = CDS_Unit->FieldIndex(QStringLiteral("P_Unit"));
    if (col < 0) return out;
    for (int r = 0; r < CDS_Unit->RecordCount(); ++r) out << CDS_Unit->cellAt(r, col).toString();
    return out;
}

void TF_Unit::showInput()
{
    Label1->setText(QStringLiteral("单位信息："));
    Panel1->show();
    Edit1->setFocus();
}

void TF_Unit::Add()
{
    Edit1->clear();
    m_changing = false;
    showInput();
}

void TF_Unit::Change()
{
    if (CDS_Unit->IsEmpty()) return;
    Edit1->setText(CDS_Unit->FieldByName(QStringLiteral("P_Unit")).AsString());
    m_changing = true;
    showInput();
}

void TF_Unit::SaveInput()
{
    const QString text = Edit1->text(); // stored as typed
    // The trim serves only this test: " kg " passes and is stored with its blanks, while a text of
    // blanks alone is refused.
    if (text.trimmed().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请输入要保存的内容！"));
        Edit1->setFocus();
        return;
    }
    // The statement runs before the local row is touched. When it fails the method returns with
    // the list unchanged, so the grid never shows a word the database did not take.
    if (!m_changing) {
        if (!U_Public::Exec_SQL(tp::Statements::master::unitAdd, {text}))
            return; // the panel stays open for another try
        CDS_Unit->Append();
        CDS_Unit->FieldByName(QStringLiteral("P_Unit")).setAsString(text);
        CDS_Unit->Post();
    } else {
        if (CDS_Unit->IsEmpty()) return;
        // The statement is given the old word to go by, so that word has to be read before the row
        // is overwritten. Changing "box" to "carton" passes {carton, box}.
        const QString old = CDS_Unit->FieldByName(QStringLiteral("P_Unit")).AsString();
        if (!U_Public::Exec_SQL(tp::Statements::master::unitRename, {text, old}))
            return;
        CDS_Unit->Edit();
        CDS_Unit->FieldByName(QStringLiteral("P_Unit")).setAsString(text);
        CDS_Unit->Post();
    }
    Panel1->hide();
}

// Asks first, deletes by the word itself, and drops the local row only after the statement
// succeeded; a refusal or a failure leaves the list as it was.
void TF_Unit::Remove()
{
    if (CDS_Unit->IsEmpty()) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该单位信息?"))) return;
    const QString text = CDS_Unit->FieldByName(QStringLiteral("P_Unit")).AsString();
    if (!U_Public::Exec_SQL(tp::Statements::master::unitDelete, {text})) return;
    CDS_Unit->Delete();
}

// QLineEdit lets Return travel on to its parent after returnPressed. Swallowing it here keeps
// QDialog from clicking a default button on top of the SaveInput that Edit1 has already run. Other
// keys, such as Escape, keep their usual QDialog effect.
void TF_Unit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
