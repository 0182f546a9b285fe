/*
 * Builds the supplier form on the shared party dialog and turns its entries into the packet that
 * is saved. The constructor gives the base the server method to store with, lays out the inputs
 * the base owns, and sets the Enter order and the source of a proposed code. When a record is to
 * be stored, buildPacket writes the boxes into a fresh one-row data set whose field names and
 * sizes are fixed here.
 */
#include "F_Set_ProvideAdd.h"

#include "client_shell/U_Public_Session.h"
#include "protocol/PYIndexUnit.h"
#include "server_access/ClientDataSet.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TF_Set_ProvideAdd::TF_Set_ProvideAdd(QWidget* parent)
    : TPartyDialog(QStringLiteral("F_Set_ProvideAdd"), QStringLiteral("供货商"), CategoryTreeEditor::Kind::Supplier,
                   &TServerMethods1Client::Update_Ghsxx, parent)
{
    auto* g = new QGridLayout;
    // The null widget marks the type row, which is a layout and not a single widget: at r = 2 the
    // loop puts typeBoxRow() in the value column instead.
    const std::pair<const char*, QWidget*> rows[] = {{"供货商编号：", AdvEdit1}, {"供货商名称：", AdvEdit2}, {"供货商类型：", nullptr},
                                                     {"联系人：", AdvEdit3},     {"联系电话：", AdvEdit4},   {"联系地址：", AdvEdit5},
                                                     {"期初欠款：", AdvEdit6},   {"备    注：", AdvEdit7}};
    int r = 0;
    for (const auto& [caption, w] : rows) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        if (w) g->addWidget(w, r, 1);
        else g->addLayout(typeBoxRow(), r, 1);
        ++r;
    }
    // After the eight captions r is 8, so the check boxes land below the remarks, in the value
    // column.
    g->addLayout(flagsRow(), r, 1);
    layOut(g);

    setEnterChain({AdvEdit1, AdvEdit2, AdvEditBtn1, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7});
    setEnterSaves(AdvEdit7);
    // The proposed code comes back through the reference; the returned value is the result of the
    // call.
    setCodeProposal([](TServerMethods1Client& s, QString& code) {
        return U_Public::Send(s, &TServerMethods1Client::Get_AutoGhsid, code);
    });
    finishSetup();
}

// The caller gets a new data set owned by the given parent, with one posted row. The field
// definitions have to be complete before CreateDataSet, since the row is then filled by field
// name.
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
    // Trimmed once and used twice, as the name and as the source of the short code. That code is
    // cut to the 50 characters its field holds, so one of 60 keeps its first 50.
    const QString name = AdvEdit2->text().trimmed();
    set("Provide_id", AdvEdit1->text().trimmed());
    set("Provide_Name", name);
    // the short code the searches match
    set("Provide_NameShort", PYIndexUnit::GetStrPYIndex(name).left(50));
    set("Provide_Linkman", AdvEdit3->text().trimmed());
    set("Provide_Tel", AdvEdit4->text().trimmed());
    set("Provide_Address", AdvEdit5->text().trimmed());
    // Both money columns are filled here and by no other line of this method.
    setOpening(*ds, QStringLiteral("Provide_Money"), QStringLiteral("Provide_Qcje"));
    set("Provide_BZ", AdvEdit7->text());
    set("Provide_Stop", CheckBox1->isChecked());
    set("mr", CheckBox2->isChecked());
    set("P_Type", lbID());
    set("U_name", U_Public::U_Name);
    // Ends the append; until then the row is still being edited and is not yet a stored record.
    ds->Post();
    return ds;
}
