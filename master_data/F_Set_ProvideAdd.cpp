#include "F_Set_ProvideAdd.h"
#include "MasterCommon.h"

#include "MoneyEdit.h"
#include "TypePanel.h"

#include "client_shell/PickerSupport.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/PYIndexUnit.h"
#include "server_access/ClientDataSet.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using md::edit;
} // namespace

TF_Set_ProvideAdd::TF_Set_ProvideAdd(QWidget* parent) : TRecordDialog(QStringLiteral("F_Set_ProvideAdd"), parent)
{
    setWindowTitle(QStringLiteral("添加供货商"));
    AdvEdit1 = edit(this, "AdvEdit1");
    AdvEdit2 = edit(this, "AdvEdit2");
    AdvEditBtn1 = edit(this, "AdvEditBtn1");
    AdvEditBtn1->setReadOnly(true);
    AdvEdit3 = edit(this, "AdvEdit3");
    AdvEdit4 = edit(this, "AdvEdit4");
    AdvEdit5 = edit(this, "AdvEdit5");
    AdvEdit6 = new MoneyEdit(this);
    AdvEdit6->setObjectName(QStringLiteral("AdvEdit6"));
    AdvEdit6->setText(QStringLiteral("0"));
    AdvEdit7 = edit(this, "AdvEdit7");
    CheckBox1 = new QCheckBox(QStringLiteral("禁用该供货商"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("默认供货商"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button1 = Picker::button(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = Picker::button(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TRecordDialog::Save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    TTypePanel* types = addTypePanel(AdvEditBtn1, CategoryTreeEditor::Kind::Supplier);

    auto* g = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {{"供货商编号：", AdvEdit1}, {"供货商名称：", AdvEdit2}, {"供货商类型：", nullptr},
                                                     {"联系人：", AdvEdit3},     {"联系电话：", AdvEdit4},   {"联系地址：", AdvEdit5},
                                                     {"期初欠款：", AdvEdit6},   {"备    注：", AdvEdit7}};
    int r = 0;
    for (const auto& [caption, w] : rows) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        if (w) {
            g->addWidget(w, r, 1);
        } else {
            auto* h = new QHBoxLayout;
            h->addWidget(AdvEditBtn1, 1);
            h->addWidget(types->toggleButton());
            g->addLayout(h, r, 1);
        }
        ++r;
    }
    auto* flags = new QHBoxLayout;
    flags->addWidget(CheckBox1);
    flags->addWidget(CheckBox2);
    flags->addStretch(1);
    g->addLayout(flags, r++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    // the type panel sits at the top right
    auto* top = new QHBoxLayout;
    top->addLayout(g, 1);
    top->addWidget(types, 0, Qt::AlignTop);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(buttons);

    setCodeBox(AdvEdit1);
    setEnterChain({AdvEdit1, AdvEdit2, AdvEditBtn1, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7});
    setEnterSaves(AdvEdit7);
    setCodeProposal([](TServerMethods1Client& s, QString& code) {
        return U_Public::Send(s, &TServerMethods1Client::Get_AutoGhsid, code);
    });
    finishSetup();
}

bool TF_Set_ProvideAdd::checkInputs()
{
    return check(!AdvEdit1->text().trimmed().isEmpty(), AdvEdit1, QStringLiteral("供货商编号不能为空，请重新输入！")) &&
           check(!AdvEdit2->text().trimmed().isEmpty(), AdvEdit2, QStringLiteral("供货商名称不能为空，请重新输入！")) &&
           check(!AdvEditBtn1->text().trimmed().isEmpty(), AdvEditBtn1, QStringLiteral("供货商类型不能为空，请重新输入！"));
}

tp::ClientDataSet* TF_Set_ProvideAdd::buildPacket(QObject* parent) const
{
    using tp::FieldType;
    auto* ds = new tp::ClientDataSet(parent);
    const struct {
        const char* name;
        FieldType type;
        int size;
    } fields[] = {{"Provide_id", FieldType::String, 50},      {"Provide_Name", FieldType::String, 200},
                  {"Provide_NameShort", FieldType::String, 50}, {"Provide_Linkman", FieldType::String, 50},
                  {"Provide_Tel", FieldType::String, 50},     {"Provide_Address", FieldType::String, 200},
                  {"Provide_Money", FieldType::Currency, 0},  {"Provide_BZ", FieldType::String, 250},
                  {"Provide_Stop", FieldType::Boolean, 0},    {"Provide_Qcje", FieldType::Currency, 0},
                  {"mr", FieldType::Boolean, 0},              {"P_Type", FieldType::String, 50},
                  {"U_name", FieldType::String, 20}};
    for (const auto& f : fields) ds->addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
    ds->CreateDataSet();
    ds->Append();
    auto set = [ds](const char* f, const QVariant& v) { ds->FieldByName(QString::fromLatin1(f)).setValue(v); };
    const QString name = AdvEdit2->text().trimmed();
    set("Provide_id", AdvEdit1->text().trimmed());
    set("Provide_Name", name);
    // the short code the searches match
    set("Provide_NameShort", PYIndexUnit::GetStrPYIndex(name).left(50));
    set("Provide_Linkman", AdvEdit3->text().trimmed());
    set("Provide_Tel", AdvEdit4->text().trimmed());
    set("Provide_Address", AdvEdit5->text().trimmed());
    const tp::Currency opening = tp::Currency::fromDouble(AdvEdit6->value());
    if (!isEditMode()) {
        // a new supplier's opening balance is its balance and its opening figure
        ds->FieldByName(QStringLiteral("Provide_Money")).setAsCurrency(opening);
        ds->FieldByName(QStringLiteral("Provide_Qcje")).setAsCurrency(opening);
    } else if (AdvEdit6->isEnabled()) {
        // a change never sends the live balance: the server moves it by the change of the opening
        ds->FieldByName(QStringLiteral("Provide_Qcje")).setAsCurrency(opening);
    }
    set("Provide_BZ", AdvEdit7->text());
    set("Provide_Stop", CheckBox1->isChecked());
    set("mr", CheckBox2->isChecked());
    set("P_Type", lbID());
    set("U_name", U_Public::U_Name);
    ds->Post();
    return ds;
}

bool TF_Set_ProvideAdd::store(int zt)
{
    if (AdvEdit6->text().trimmed().isEmpty()) AdvEdit6->setText(QStringLiteral("0"));
    std::unique_ptr<tp::ClientDataSet> packet(buildPacket(nullptr));
    const tp::OleVariant data = packet->Data();
    return U_Public::ServerCall(&TServerMethods1Client::Update_Ghsxx, data, zt);
}

void TF_Set_ProvideAdd::resetForNext()
{
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit7}) e->clear();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    AdvEdit6->setText(QStringLiteral("0"));
}
