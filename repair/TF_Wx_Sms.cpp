/*
 * Edits the switch and the text of the repair SMS. The constructor shows the session copies in
 * U_Public, and save() writes both values to the database and then brings the session in line.
 */
#include "TF_Wx_Sms.h"

#include "DialogParts.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/StatementsRepair.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Wx_Sms::TF_Wx_Sms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Wx_Sms"));
    setWindowTitle(QStringLiteral("短信模板"));
    auto* v = new QVBoxLayout(this);
    CheckBox1 = new QCheckBox(QStringLiteral("手机维修好后给客户发送短信"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    v->addWidget(CheckBox1);
    v->addWidget(Memo1, 1);
    const repair::ButtonRow row = repair::addButtonRow(this, v, [this] { save(); });
    Button1 = row.save;
    Button2 = row.quit;

    CheckBox1->setChecked(U_Public::khwx_SMS);
    // With the switch off the text box starts empty, even if the session still holds a text.
    if (U_Public::khwx_SMS) Memo1->setPlainText(U_Public::khwx_nr);
}

bool TF_Wx_Sms::save()
{
    const QString text = Memo1->toPlainText().trimmed();
    const bool on = CheckBox1->isChecked();
    // The text is trimmed first, so blanks alone count as empty. Switched off, an empty text is
    // accepted.
    if (on && text.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请输入短信内容！"));
        Memo1->setFocus();
        return false;
    }
    // The database comes first: if the statement fails, the session copies keep their old values
    // and the dialog stays open.
    if (!U_Public::Exec_SQL(tp::Statements::repair::smsTemplate, {on, text})) return false;
    U_Public::khwx_SMS = on;
    // switched off, the template in memory keeps its text until the next start
    if (on) U_Public::khwx_nr = text;
    tp::Msg::Info(QStringLiteral("保存完成！"));
    accept();
    return true;
}
