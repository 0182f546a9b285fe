/*
 * Extends the shared TPartyDialog with what only customers have: discount rate, salesperson,
 * default price level and credit limit. The constructor creates these boxes, lays them out with
 * those of the base and defines the Tab and Enter order. On saving, store() first corrects the
 * discount and then leaves the work to the base, while buildPacket() turns the boxes into a
 * one-row dataset. Its field definitions are static, so that a packet can be laid out without a
 * dialog. The salesperson box can grow while the dialog is open, either by a stored name that is
 * not offered or by a newly added employee.
 */
#include "F_Set_CustomerAdd.h"
#include "MasterCommon.h"

#include "MoneyEdit.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/PYIndexUnit.h"
#include "server_access/ClientDataSet.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The position in this list is the value stored in mrsj, from 0 for the retail price to 4 for the
// latest price, and the customer list's query maps the same numbers to the same captions.
// Reordering the entries would change the meaning of stored customers.
const QStringList kPriceLevels{QStringLiteral("零售价"), QStringLiteral("批发价格1"), QStringLiteral("批发价格2"),
                               QStringLiteral("批发价格3"), QStringLiteral("最近售价")};
} // namespace

TF_Set_CustomerAdd::TF_Set_CustomerAdd(QWidget* parent)
    : TPartyDialog(QStringLiteral("F_Set_CustomerAdd"), QStringLiteral("客户"), CategoryTreeEditor::Kind::Customer,
                   &TServerMethods1Client::Update_Khxx, parent)
{
    AdvEdit8 = Picker::decimal(this, "AdvEdit8", 3);
    // A rate of 1 means the full price, so a new customer starts without a discount.
    AdvEdit8->setValue(1);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    Button_Personnel = Picker::button(this, "Button_Personnel", QStringLiteral("+"));
    FormRegistry::bindEnabled(Button_Personnel, tp::forms::TF_Set_PersonnelAdd);
    connect(Button_Personnel, &QPushButton::clicked, this, &TF_Set_CustomerAdd::addPersonnel);
    AdvComboBox2 = new QComboBox(this);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    AdvComboBox2->addItems(kPriceLevels);
    AdvComboBox2->setCurrentIndex(0);
    AdvEdit9 = new MoneyEdit(this);
    AdvEdit9->setObjectName(QStringLiteral("AdvEdit9"));
    AdvEdit9->setText(QStringLiteral("0"));

    auto* g = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    g->addWidget(label("客户编号："), 0, 0);
    g->addWidget(AdvEdit1, 0, 1);
    g->addWidget(label("客户名称："), 0, 2);
    g->addWidget(AdvEdit2, 0, 3);
    g->addWidget(label("客户类型："), 1, 0);
    g->addLayout(typeBoxRow(), 1, 1);
    g->addWidget(label("销售折扣："), 1, 2);
    g->addWidget(AdvEdit8, 1, 3);
    g->addWidget(label("业务员："), 2, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(AdvComboBox1, 1);
        h->addWidget(Button_Personnel);
        g->addLayout(h, 2, 1);
    }
    g->addWidget(label("默认售价："), 2, 2);
    g->addWidget(AdvComboBox2, 2, 3);
    g->addWidget(label("联系人："), 3, 0);
    g->addWidget(AdvEdit3, 3, 1);
    g->addWidget(label("联系电话："), 3, 2);
    g->addWidget(AdvEdit4, 3, 3);
    g->addWidget(label("期初欠款："), 4, 0);
    g->addWidget(AdvEdit6, 4, 1);
    g->addWidget(label("信用额度："), 4, 2);
    g->addWidget(AdvEdit9, 4, 3);
    g->addWidget(label("联系地址："), 5, 0);
    g->addWidget(AdvEdit5, 5, 1, 1, 3);
    g->addWidget(label("备    注："), 6, 0);
    g->addWidget(AdvEdit7, 6, 1, 1, 3);
    auto* note = new QLabel(QStringLiteral("该客户欠款超过这个额度会提示或无法\r\n保存销售单，0为不限制额度。"), this);
    note->setObjectName(QStringLiteral("Label_Xyed"));
    g->addWidget(note, 7, 2, 1, 2);
    g->addLayout(flagsRow(), 7, 0, 1, 2);
    layOut(g);
    // Tab runs through the boxes as they stand, the shared ones made first by the base
    const QList<QWidget*> tabs{AdvEdit1, AdvEdit2, AdvEditBtn1, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7, CheckBox1, AdvEdit8,
                               AdvComboBox1, Button_Personnel, CheckBox2, AdvComboBox2, AdvEdit9, Button1, Button2};
    // Links each box to the one before it: 17 widgets give 16 calls, and the list alone determines
    // the Tab order.
    for (int i = 1; i < tabs.size(); ++i) setTabOrder(tabs.at(i - 1), tabs.at(i));

    // The Enter order is split in two because the step after the price level is not fixed. The
    // first chain ends at AdvComboBox2, the second begins at AdvEdit6, and eventFilter() bridges
    // the gap.
    setEnterChain({AdvEdit1, AdvEdit2, AdvEditBtn1, AdvEdit8, AdvComboBox1, AdvComboBox2});
    setEnterChain({AdvEdit6, AdvEdit9, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit7, Button1});
    // Enter in the price level goes to the opening balance, or to the address while that is closed
    AdvComboBox2->installEventFilter(this);
    // The lambda captures nothing; the server's proposal comes back through the code reference,
    // and the int is the result of Send().
    setCodeProposal([](TServerMethods1Client& s, QString& code) {
        return U_Public::Send(s, &TServerMethods1Client::Get_AutoKhid, code);
    });

    U_Public::Load_Ygxx(AdvComboBox1, 0);
    // The blank entry stands for "no salesperson" and must be at index 0: selectPersonnel() falls
    // back to that position, and the preselection below relies on it.
    AdvComboBox1->insertItem(0, QString());
    AdvComboBox1->setCurrentIndex(0);
    // findText() gives -1 for a name that is not offered and 0 for the blank entry, so only
    // positions above 0 count as a real employee.
    if (!U_Public::Ht_Myyg.isEmpty() && AdvComboBox1->findText(U_Public::Ht_Myyg) > 0)
        AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(U_Public::Ht_Myyg));
    finishSetup();
}

// buildPacket() sends the box's current text, so a name missing from the list has to be added, or
// saving an unrelated change would replace the salesperson. With five entries (0 to 4) an unknown
// name is appended and selected at index 5. A name of spaces only is not added and selects the
// blank entry.
void TF_Set_CustomerAdd::selectPersonnel(const QString& name)
{
    int i = AdvComboBox1->findText(name);
    if (i < 0 && !name.trimmed().isEmpty()) {
        AdvComboBox1->addItem(name);
        i = AdvComboBox1->count() - 1;
    }
    AdvComboBox1->setCurrentIndex(i < 0 ? 0 : i);
}

// The callback prepares the employee window and waits for its finished signal. CheckBox3 is
// unchecked and hidden, so the window runs with that option off. A window that is not a QDialog
// gets no connection, and nothing comes back from it.
void TF_Set_CustomerAdd::addPersonnel()
{
    FormRegistry::open(tp::forms::TF_Set_PersonnelAdd, [this](QWidget* w) {
        if (auto* keep = w->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))) {
            keep->setChecked(false);
            keep->hide();
        }
        auto* dlg = qobject_cast<QDialog*>(w);
        if (!dlg) return;
        // With this dialog as the context object, the connection ends when the dialog is
        // destroyed. The pointer dlg may be captured by value because the window still exists
        // while it emits the signal.
        connect(dlg, &QDialog::finished, this, [this, dlg](int result) {
            if (result != QDialog::Accepted) return;
            // The name box is found by its object name; if that name changed in the employee
            // dialog, the new employee would no longer be selected here, without an error. A blank
            // name adds nothing.
            const auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"));
            if (!name || name->text().trimmed().isEmpty()) return;
            AdvComboBox1->addItem(name->text().trimmed());
            AdvComboBox1->setCurrentIndex(AdvComboBox1->count() - 1);
        });
    });
}

// Must run before CreateDataSet(), as it only defines fields. The size counts for the strings; the
// other types pass 0. Callers append their own extra field after these 19, so the order up to
// U_Name stays common to them.
void TF_Set_CustomerAdd::addRecordFields(tp::ClientDataSet& ds)
{
    using tp::FieldType;
    const struct {
        const char* name;
        FieldType type;
        int size;
    } fields[] = {{"C_ID", FieldType::String, 50},           {"C_Name", FieldType::String, 200},
                  {"C_NameShort", FieldType::String, 200},   {"C_Type", FieldType::String, 100},
                  {"C_Linkman", FieldType::String, 50},      {"C_Tel", FieldType::String, 50},
                  {"C_Address", FieldType::String, 200},     {"C_ZT", FieldType::String, 50},
                  {"C_Stop", FieldType::Boolean, 0},         {"C_Money", FieldType::Currency, 0},
                  {"C_Birthday", FieldType::String, 50},     {"C_BZ", FieldType::String, 250},
                  {"CarNO", FieldType::String, 200},         {"Customer_Qcje", FieldType::Currency, 0},
                  {"xszk", FieldType::Float, 0},             {"C_Personnel_Name", FieldType::String, 100},
                  {"mr", FieldType::Boolean, 0},             {"mrsj", FieldType::Integer, 0},
                  {"U_Name", FieldType::String, 50}};
    for (const auto& f : fields) ds.addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
}

// Works in a fixed order: define the fields, create the dataset, append a row, set the values,
// post. The returned dataset belongs to the given parent. The short code is cut to 200 characters,
// the size of its field, and a price box without a selection (-1) is sent as level 0.
tp::ClientDataSet* TF_Set_CustomerAdd::buildPacket(QObject* parent) const
{
    auto* ds = new tp::ClientDataSet(parent);
    addRecordFields(*ds);
    ds->addFieldDef(QStringLiteral("C_Xyed"), tp::FieldType::Float, 0);
    ds->CreateDataSet();
    ds->Append();
    auto set = [ds](const char* f, const QVariant& v) { ds->FieldByName(QString::fromLatin1(f)).setValue(v); };
    const QString name = AdvEdit2->text().trimmed();
    set("C_ID", AdvEdit1->text().trimmed());
    set("C_Name", name);
    // the short code the searches match
    set("C_NameShort", PYIndexUnit::GetStrPYIndex(name).left(200));
    set("C_Type", lbID());
    set("C_Linkman", AdvEdit3->text());
    set("C_Tel", AdvEdit4->text());
    set("C_Address", AdvEdit5->text());
    set("C_Stop", CheckBox1->isChecked());
    // The opening balance is left to the base, which is told the names of the two money fields.
    setOpening(*ds, QStringLiteral("C_Money"), QStringLiteral("Customer_Qcje"));
    // texts the dialog does not show start empty; a change sends them null and they are kept
    if (!isEditMode())
        for (const char* f : {"C_ZT", "C_Birthday", "CarNO"}) set(f, QString());
    set("C_BZ", AdvEdit7->text());
    set("xszk", AdvEdit8->value());
    set("C_Personnel_Name", AdvComboBox1->currentText());
    set("mr", CheckBox2->isChecked());
    set("mrsj", qint64(qMax(0, AdvComboBox2->currentIndex())));
    set("U_Name", U_Public::U_Name);
    set("C_Xyed", AdvEdit9->value());
    // Ends the append, so that the row is part of the dataset before the caller gets it.
    ds->Post();
    return ds;
}

// The box itself is corrected, before the base stores, because buildPacket() reads the rate from
// there: 0.85 stays, while 0 and 1.2 both become 1. The operator sees the new value in the box but
// gets no message.
bool TF_Set_CustomerAdd::store(int zt)
{
    const double rate = AdvEdit8->value();
    // a rate outside (0, 1] would sell at nothing or above the price
    if (!(rate > 0 && rate <= 1)) AdvEdit8->setValue(1);
    return TPartyDialog::store(zt);
}

// After the base's own reset only the credit limit goes back to 0, which means unlimited.
// Discount, salesperson and price level are not touched here.
void TF_Set_CustomerAdd::resetForNext()
{
    TPartyDialog::resetForNext();
    AdvEdit9->setText(QStringLiteral("0"));
}

bool TF_Set_CustomerAdd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvComboBox2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The cast gives both branches the common type QLineEdit*.
            QLineEdit* to = openingOpen() ? static_cast<QLineEdit*>(AdvEdit6) : AdvEdit5;
            to->setFocus();
            to->selectAll();
            // Returning true consumes the key, so Enter reaches neither the combo box nor the
            // dialog's default button. Everything else goes on to the base's filter.
            return true;
        }
    }
    return TPartyDialog::eventFilter(watched, event);
}
