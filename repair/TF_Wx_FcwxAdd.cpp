/*
 * Sends one order to a repair point, or changes a sending already stored. The order panels show
 * the order, while the TSendBox holds the entries, checks them and supplies the columns to save.
 * fill must run before save, because it sets m_order, from which save picks its statement.
 */
#include "TF_Wx_FcwxAdd.h"

#include "DialogParts.h"
#include "OrderPanels.h"
#include "SendBox.h"

#include "client_shell/U_Public_Setup.h"
#include "protocol/StatementsRepair.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFcwxAddForm = QStringLiteral("F_Wx_FcwxAdd");
}

TF_Wx_FcwxAdd::TF_Wx_FcwxAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(kFcwxAddForm);
    setWindowTitle(QStringLiteral("返厂(维修点)登记"));
    auto* v = new QVBoxLayout(this);
    Panels = new TOrderPanels(TOrderPanels::Wording::Handset, this);
    v->addWidget(Panels);
    Send = new TSendBox(this);
    v->addWidget(Send);
    // the handler last chosen here, never the operator by default
    Send->AdvComboBox_fcjbr->setCurrentIndex(
        Send->AdvComboBox_fcjbr->findText(U_Public::SysSetupIni().ReadString(kFcwxAddForm, QStringLiteral("AdvComboBox_fcjbr"), QString())));
    // Connected after the remembered name is restored, so the restore is not written back.
    connect(Send->AdvComboBox_fcjbr, &QComboBox::currentTextChanged, this,
            [](const QString& text) { U_Public::SysSetupIni().WriteString(kFcwxAddForm, QStringLiteral("AdvComboBox_fcjbr"), text); });
    for (QWidget* w : std::initializer_list<QWidget*>{Send->AdvComboBox_fcjbr, Send->AdvEdit_fcbz}) w->installEventFilter(this);
    const repair::ButtonRow row = repair::addButtonRow(this, v, [this] { save(); }, {}, {}, QStringLiteral("确定返厂"));
    Button1 = row.save;
    Button2 = row.quit;
}

bool TF_Wx_FcwxAdd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter walks the form: from the handler to the remark, and from the remark straight
            // to save. Returning true keeps the key from also reaching the field or a dialog
            // button.
            if (watched == Send->AdvComboBox_fcjbr) Send->AdvEdit_fcbz->setFocus();
            else save();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Wx_FcwxAdd::fill(const Row& row, const repair::Shown& order, bool change)
{
    m_order = order;
    Panels->fill(row);
    // A new sending keeps the box as the constructor left it, with the remembered handler.
    if (change) Send->showStored(row);
}

bool TF_Wx_FcwxAdd::save()
{
    if (!Send->check()) return false;
    namespace S = tp::Statements::repair;
    // An order already Sent is changed; one at another state is sent. Both name Sent as the target
    // state, and accept runs after the move has held.
    const tp::Statements::Statement& statement = m_order.state == repair::Sent ? S::sendChange : S::send;
    if (!repair::held(this, repair::move(statement, m_order, repair::Sent, Send->columns()))) return false;
    accept();
    return true;
}
