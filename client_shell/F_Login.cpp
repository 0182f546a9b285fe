/*
 * Logs an operator in and fills the session globals that describe him. The dialog lists the
 * operator names from DM->CDS_Czy, has the server check name and password through Yz_use, and then
 * registers the login through Czy_dl. Only after both succeed are rights, branch, warehouses and
 * login time set, in that order, and the dialog accepted. Czy_dl, Set_Czy_Qx and Get_Ware read the
 * global U_Name, so it must be set before they are called. U_Login wraps the dialog and updates
 * the status bar afterwards.
 */
#include "F_Login.h"
#include "MainStatus.h"
#include "FramesArt.h"
#include "TDM.h"
#include "U_Public_Session.h"
#include "U_Public_Setup.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "protocol/StatementsLogin.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kLoginPrefix = QStringLiteral("服务器返回信息！");

// The names and branches only: the server answers no more before log-in. The logged-in operator's
// own row (his rights) comes with the password check.
const QString kOperatorsSql = tp::Statements::login::text(tp::Statements::login::backOfficeOperators());

QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& text, const QColor& color)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setFixedSize(96, 34);
    b->setStyleSheet(QStringLiteral("QToolButton{color:white;font-size:14px;border-radius:6px;background:%1;}"
                                    "QToolButton:hover{background:%2;}")
                         .arg(color.name(), color.lighter(120).name()));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

TF_Login::TF_Login(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("用户登录"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(FramesArt::bannerPixmap(QSize(460, 150), U_Public::ProductShortTitle, QStringLiteral("用户登录")));

    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(true);
    // A typed name must not join the list when Enter is pressed, since the list stands for the
    // operators the server returned.
    AdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // a login name matches exactly: the combo's completion would turn "Admin" into "admin"
    AdvComboBox1->completer()->setCaseSensitivity(Qt::CaseSensitive);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setEchoMode(QLineEdit::Password);
    Label4 = new QLabel(QStringLiteral("所属分店：总店"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    AdvShapeButton1 = pictureButton(this, QStringLiteral("AdvShapeButton1"), QStringLiteral("登录"), QColor(0x15, 0x65, 0xc0));
    AdvShapeButton2 = pictureButton(this, QStringLiteral("AdvShapeButton2"), QStringLiteral("取消"), QColor(0x75, 0x75, 0x75));
    connect(AdvShapeButton1, &QToolButton::clicked, this, &TF_Login::Button1Click);
    connect(AdvShapeButton2, &QToolButton::clicked, this, &QDialog::reject);
    connect(AdvComboBox1, &QComboBox::editTextChanged, this, &TF_Login::AdvComboBox1Change);
    AdvComboBox1->installEventFilter(this);
    // In an editable combo box the keyboard focus may lie with the inner line edit, so both
    // objects are watched for Enter.
    AdvComboBox1->lineEdit()->installEventFilter(this);
    AdvEdit1->installEventFilter(this);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("操作员："), this), 0, 0);
    form->addWidget(AdvComboBox1, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("密  码："), this), 1, 0);
    form->addWidget(AdvEdit1, 1, 1);
    form->addWidget(Label4, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AdvShapeButton1);
    buttons->addWidget(AdvShapeButton2);
    buttons->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 16);
    v->addWidget(Image1);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(60, 12, 60, 0);
    inner->addLayout(form);
    inner->addSpacing(8);
    inner->addLayout(buttons);
    v->addLayout(inner);
    setFixedSize(460, 320);

    // FormCreate: the operator list of the chosen account set
    tp::ClientDataSet& czy = *DM->CDS_Czy;
    // When the query fails the dialog still opens, with no names listed.
    if (!U_Public::Select_SQL(kOperatorsSql, czy)) return;
    czy.First();
    QStringList names;
    while (!czy.Eof()) {
        names << czy.FieldByName(QStringLiteral("U_Name")).AsString();
        czy.Next();
    }
    {
        // Adding items selects the first one and changes the edit text. Blocking the combo's
        // signals keeps AdvComboBox1Change from running against the shared dataset during the
        // fill.
        const QSignalBlocker block(AdvComboBox1);
        AdvComboBox1->addItems(names);
        AdvComboBox1->setCurrentIndex(-1);
        AdvComboBox1->setEditText(QString());
    }
    if (!names.isEmpty()) {
        AdvComboBox1->setCurrentIndex(0);
        AdvComboBox1Change();
    }
}

// Shows the branch of the operator in the edit box. It runs at each text change, so a half-typed
// name that matches no row leaves the label as it was. Locate moves the cursor of the shared
// DM->CDS_Czy, which is why Button1Click looks the row up again itself.
void TF_Login::AdvComboBox1Change()
{
    const QString name = AdvComboBox1->currentText();
    if (name.isEmpty() || !DM->CDS_Czy->Active()) return;
    if (DM->CDS_Czy->Locate(QStringLiteral("U_Name"), QVariant(name)))
        Label4->setText(QStringLiteral("所属分店：") + DM->CDS_Czy->FieldByName(QStringLiteral("Chain_Name")).AsString());
}

void TF_Login::Button1Click()
{
    const QString name = AdvComboBox1->currentText();
    if (name.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择要登录的操作员！"));
        AdvComboBox1->setFocus();
        return;
    }
    tp::ClientDataSet& czy = *DM->CDS_Czy;
    // An unknown name, or a list that never loaded, is stopped here without a call to the server.
    if (!czy.Active() || !czy.Locate(QStringLiteral("U_Name"), QVariant(name))) {
        tp::Msg::Info(QStringLiteral("用户名不存在，请重新输入！"));
        AdvComboBox1->setFocus();
        return;
    }
    const QString password = AdvEdit1->text();
    tp::OleVariant row;
    const bool verified = U_Public::ServerCall(U_Public::Prefix{kLoginPrefix}, &TServerMethods1Client::Yz_use, name, password, row);
    if (!verified) {
        AdvEdit1->setFocus();
        return;
    }
    // Czy_dl sends the global U_Name, so the new name must be in place before the call. If the
    // server refuses, the previous operator is put back, which matters at a shift handover, where
    // the old session goes on.
    const QString previous = U_Public::U_Name;
    U_Public::U_Name = name;
    if (!U_Public::Czy_dl()) {
        U_Public::U_Name = previous;
        return;
    }
    czy.Locate(QStringLiteral("U_Name"), QVariant(name)); // the operator's row, whatever moved the cursor
    // The row returned with the password check carries the rights; the rows listed in CDS_Czy do
    // not, so the rights are read from this separate dataset.
    tp::ClientDataSet own;
    own.setData(row);
    own.First();
    U_Public::Set_Czy_Qx(own);
    U_Public::Set_CardKey();
    U_Public::Get_Ware();
    // The toolbar's shift handover parses this text with the same pattern to preset its start
    // time; change both together.
    U_Public::Dl_Date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    accept();
}

bool TF_Login::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && (watched == AdvComboBox1 || watched == AdvComboBox1->lineEdit())) {
            AdvEdit1->setFocus();
            return true;
        }
        if (enter && watched == AdvEdit1) {
            Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting, cancelling and Esc all end up here. With Tag 1, a shift handover, a cancel just
// closes the dialog.
void TF_Login::done(int r)
{
    // a login refused at start-up or after an account-set change ends the program
    if (r != QDialog::Accepted && Tag == 0) U_Public::EndProgram(0);
    QDialog::done(r);
}

namespace U_Public {

void U_Login(int zt)
{
    TF_Login dlg(QApplication::activeWindow());
    // The constructor leaves Tag at 0, so it must be set before exec, or cancelling a handover
    // would end the program.
    dlg.Tag = zt;
    if (dlg.exec() != QDialog::Accepted) return;
    MainStatus::showOperator(U_Name);
    MainStatus::showBranch(Chain_Name);
}

bool Czy_dl()
{
    int status = 0;
    const bool ok = ServerCall(kLoginPrefix, [&](TServerMethods1Client& s) {
        // The lambda reports 5 as 0 so that ServerCall treats it as success, while the raw code
        // stays in status. For 5, iRet therefore becomes 5 and the server's text is shown; any
        // other non-zero code is passed on as it is.
        status = U_Public::Send(s, &TServerMethods1Client::czydl, U_Name, sGUID, 50);
        return status == 5 ? 0 : status; // 5 logs in too, with the server's message
    });
    if (!ok) return false;
    iRet = status;
    if (status == 5) tp::Msg::Info(kLoginPrefix + Result_Str);
    return true;
}

void Set_Czy_Qx() { Set_Czy_Qx(*DM->CDS_Czy); }

void Set_Czy_Qx(const tp::ClientDataSet& czy)
{
    // The name "admin", compared case-sensitively, gets '1' in 65 positions of each of the eight
    // right groups, whatever the row holds. Its branch still comes from the row below.
    if (U_Name == QLatin1String("admin")) {
        for (int g = 1; g <= 8; ++g) Qx[size_t(g)] = QString(65, u'1');
        Uses_ID = QStringLiteral("01");
        Ht_Myyg.clear();
    } else {
        // The order of the columns fixes the group numbers: U_Setup fills Qx[1] and U_Wx fills
        // Qx[8]. Slot 0 is not set here.
        static const char* const columns[8] = {"U_Setup", "U_Purchase", "U_Sale", "U_Kc", "U_Money", "U_Other", "U_Member", "U_Wx"};
        for (int g = 1; g <= 8; ++g) Qx[size_t(g)] = czy.FieldByName(QString::fromLatin1(columns[g - 1])).AsString();
        Uses_ID = czy.FieldByName(QStringLiteral("id")).AsString();
        Ht_Myyg = czy.FieldByName(QStringLiteral("Ht_Myyg")).AsString();
    }
    Chain_ID = czy.FieldByName(QStringLiteral("Chain_ID")).AsString();
    Chain_Name = czy.FieldByName(QStringLiteral("Chain_Name")).AsString();
}

void Get_Ware()
{
    tp::ClientDataSet ds;
    if (!Select_SQL(QStringLiteral("select w_name from U_Ware where u_name=") + QuotedStr(U_Name), ds)) return;
    // Cleared only after the query has succeeded; an operator without warehouses ends with an
    // empty list.
    Ware_Name.clear();
    ds.First();
    while (!ds.Eof()) {
        Ware_Name << ds.FieldByName(QStringLiteral("w_name")).AsString();
        ds.Next();
    }
}

} // namespace U_Public
