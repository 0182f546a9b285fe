/*
 * Holds what the customer and supplier dialogs share, from filling the boxes to sending the
 * record. The constructor makes the boxes, and the subclass places them through layOut() and
 * supplies buildPacket(). Saving passes through checkInputs() and store(), which sends the packet
 * with the update call given at construction. The state of the opening balance box, enabled and
 * writable or not, decides what setOpening() puts into the packet.
 */
#include "PartyDialog.h"
#include "MasterCommon.h"

#include "MoneyEdit.h"
#include "TypePanel.h"

#include "client_shell/U_Public_Session.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "protocol/Rights.h"
#include "server_access/ClientDataSet.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TPartyDialog::TPartyDialog(const QString& name, const QString& word, CategoryTreeEditor::Kind kind, Update update, QWidget* parent)
    : TRecordDialog(name, parent), m_word(word), m_update(update)
{
    setWindowTitle(QStringLiteral("添加") + word);
    AdvEdit1 = md::edit(this, "AdvEdit1");
    AdvEdit2 = md::edit(this, "AdvEdit2");
    AdvEditBtn1 = md::edit(this, "AdvEditBtn1");
    AdvEditBtn1->setReadOnly(true);
    AdvEdit3 = md::edit(this, "AdvEdit3");
    AdvEdit4 = md::edit(this, "AdvEdit4");
    AdvEdit5 = md::edit(this, "AdvEdit5");
    AdvEdit6 = new MoneyEdit(this);
    AdvEdit6->setObjectName(QStringLiteral("AdvEdit6"));
    AdvEdit6->setText(QStringLiteral("0"));
    if (!U_Public::HasRight(tp::Rights::OpeningBalances)) {
        // the server takes an opening balance only from an operator who may open the books: the
        // box says so instead of taking a figure the save would be refused for
        tp::ui::showReadOnly(AdvEdit6);
        AdvEdit6->setToolTip(QStringLiteral("您没有期初建账的权限，不能输入期初欠款"));
    }
    AdvEdit7 = md::edit(this, "AdvEdit7");
    CheckBox1 = new QCheckBox(QStringLiteral("禁用该") + word, this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("默认") + word, this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button1 = Picker::button(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = Picker::button(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TRecordDialog::Save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The type panel has to exist before typeBoxRow() and layOut() are called, since both place
    // parts of it.
    addTypePanel(AdvEditBtn1, kind);
    setCodeBox(AdvEdit1);
}

// The field names in c differ between the two parties, while "NoteName" and "mr" are read under
// the same name for both.
void TPartyDialog::fillForChange(const tp::ClientDataSet& row, const RecordColumns& c)
{
    auto text = [&row](const char* f) { return row.FieldByName(QString::fromLatin1(f)).AsString(); };
    AdvEdit1->setText(text(c.id));
    AdvEdit2->setText(text(c.name));
    AdvEdit3->setText(text(c.linkman));
    AdvEdit4->setText(text(c.tel));
    AdvEdit5->setText(text(c.address));
    AdvEdit7->setText(text(c.remark));
    AdvEditBtn1->setText(text("NoteName"));
    // The box shows only the type's caption; its code is kept apart through setLbID(), so the two
    // have to be set together.
    setLbID(text(c.type));
    AdvEdit6->setText(row.FieldByName(QString::fromLatin1(c.opening)).AsCurrency().toString(2));
    CheckBox1->setChecked(row.FieldByName(QString::fromLatin1(c.stop)).AsBoolean());
    CheckBox2->setChecked(row.FieldByName(QStringLiteral("mr")).AsBoolean());
    AdvEdit1->setEnabled(false);
    // A disabled box makes openingOpen() false, so setOpening() leaves the opening figure of an
    // existing party out of the packet unless the box is enabled again.
    AdvEdit6->setEnabled(false);
    CheckBox3->hide();
    setWindowTitle(QStringLiteral("修改") + m_word);
}

// The row has no parent yet; the caller puts it into its grid, which then owns it.
QLayout* TPartyDialog::typeBoxRow()
{
    auto* h = new QHBoxLayout;
    h->addWidget(AdvEditBtn1, 1);
    h->addWidget(typePanel()->toggleButton());
    return h;
}

QLayout* TPartyDialog::flagsRow()
{
    auto* h = new QHBoxLayout;
    h->addWidget(CheckBox1);
    h->addWidget(CheckBox2);
    h->addStretch(1);
    return h;
}

// Call it once, after the fields are in their grid: it installs the dialog's own layout, and a
// widget can have only one.
void TPartyDialog::layOut(QGridLayout* fields)
{
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(typePanel(), 0, Qt::AlignTop);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(buttons);
}

bool TPartyDialog::openingOpen() const { return AdvEdit6->isEnabled() && !AdvEdit6->isReadOnly(); }

void TPartyDialog::setOpening(tp::ClientDataSet& ds, const QString& balanceField, const QString& openingField) const
{
    // A read-only box counts as zero whatever text it shows. With 100 typed, a new party gets 100
    // in both fields; a change writes 100 to the opening field alone, and only while the box is
    // open.
    const tp::Currency opening = AdvEdit6->isReadOnly() ? tp::Currency() : tp::Currency::fromDouble(AdvEdit6->value());
    if (!isEditMode()) {
        ds.FieldByName(balanceField).setAsCurrency(opening);
        ds.FieldByName(openingField).setAsCurrency(opening);
    } else if (openingOpen()) {
        ds.FieldByName(openingField).setAsCurrency(opening);
    }
}

bool TPartyDialog::checkInputs()
{
    const QString again = QStringLiteral("不能为空，请重新输入！");
    // The chain stops at the first empty box, so code, name and type are reported one at a time in
    // that order. Blanks alone count as empty.
    return check(!AdvEdit1->text().trimmed().isEmpty(), AdvEdit1, m_word + QStringLiteral("编号") + again) &&
           check(!AdvEdit2->text().trimmed().isEmpty(), AdvEdit2, m_word + QStringLiteral("名称") + again) &&
           check(!AdvEditBtn1->text().trimmed().isEmpty(), AdvEditBtn1, m_word + QStringLiteral("类型") + again);
}

bool TPartyDialog::store(int zt)
{
    // Runs before the packet is built, so a box left blank shows the 0 that is saved.
    if (AdvEdit6->text().trimmed().isEmpty()) AdvEdit6->setText(QStringLiteral("0"));
    // Built without a parent, the packet belongs to this pointer and is freed on return, after the
    // call has used its data.
    std::unique_ptr<tp::ClientDataSet> packet(buildPacket(nullptr));
    const tp::OleVariant data = packet->Data();
    return U_Public::ServerCall(m_update, data, zt);
}

// The code box and the type are left alone here, so the next record starts with the same type. The
// opening balance goes back to the "0" it has in a new dialog.
void TPartyDialog::resetForNext()
{
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit7}) e->clear();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    AdvEdit6->setText(QStringLiteral("0"));
}
