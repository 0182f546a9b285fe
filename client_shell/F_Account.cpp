/*
 * Picks the account set the client works on and records it in Client_Database and on the status
 * bar. Select_Account fetches the list from the server and, at start-up, may settle the choice
 * itself; otherwise it copies the list into a TF_Account, runs it modally and reports whether it
 * was accepted. Both roads end in takeRow, which is the one place that stores the choice. Tag has
 * to be set before the dialog runs, because it decides whether leaving without a choice ends the
 * program.
 */
#include "F_Account.h"
#include "client_shell/widgets/DBGridEh.h"
#include "MainStatus.h"
#include "U_Public_Session.h"
#include "U_Public_Setup.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads the dataset's current row, so the caller has to place the cursor first, by First, by
// Locate or through the grid.
void takeRow(const tp::ClientDataSet& ds)
{
    U_Public::Client_Database = ds.FieldByName(QStringLiteral("S_Name")).AsString();
    MainStatus::showAccountSet(ds.FieldByName(QStringLiteral("DB_Name")).AsString());
}

} // namespace

TF_Account::TF_Account(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Account"));
    setWindowTitle(QStringLiteral("选择账套"));
    Label1 = new QLabel(QStringLiteral("请在账套列表中用光标选择您要管理的账套，如果您没有选择，"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("系统默认为选择第一套。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    ClientDataSet1 = new tp::ClientDataSet(QStringLiteral("ClientDataSet1"), this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(ClientDataSet1);
    DBGridEh1->addColumn(QStringLiteral("DB_Name"), QStringLiteral("账套名称"));
    DBGridEh1->addColumn(QStringLiteral("rq"), QStringLiteral("创建日期"));
    DBGridEh1->addColumn(QStringLiteral("S_Name"), QStringLiteral("数据库名称"));
    DBGridEh1->addColumn(QStringLiteral("ztbz"), QStringLiteral("默认账套"));
    DBGridEh1->addColumn(QStringLiteral("DB_Bz"), QStringLiteral("账套备注"));
    DBGridEh1->setTag(0);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The filter sees Return before the grid does, so the grid cannot use the key for itself.
    DBGridEh1->installEventFilter(this);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { Button1Click(); });

    Button1 = new QPushButton(QStringLiteral("确定(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return would then
    // press one of them.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TF_Account::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Account::Button2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(Label2);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(buttons);
    U_Public::SetDBGrid(this);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch); // columns fitted to the width
    setFixedSize(640, 380);
}

// Not tied to Qt's show event: Select_Account calls it by hand between copying the list and
// exec().
void TF_Account::FormShow()
{
    ClientDataSet1->First();
    if (!ClientDataSet1->IsEmpty()) DBGridEh1->selectRow(0);
}

void TF_Account::Button1Click()
{
    // The button, F5, Return and a double click all arrive here, so this one check covers them;
    // without a current row the dialog stays open.
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty() || ClientDataSet1->RecNo() < 1) {
        tp::Msg::Info(QStringLiteral("没有可供选择的账套！"));
        return;
    }
    // The row is stored before the dialog closes, since Select_Account learns only that the result
    // was Accepted.
    takeRow(*ClientDataSet1);
    accept();
}

void TF_Account::Button2Click() { reject(); }

void TF_Account::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Account::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1Click();
            // Swallows the key, so neither the grid nor the dialog handles it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog leads accept, reject, Esc and closing the window through here, so one override covers
// each way out. With Tag 1 a cancelled dialog just closes and the current account set stays.
void TF_Account::done(int r)
{
    // leaving the chooser at start-up without a choice ends the program
    if (r != QDialog::Accepted && Tag == 0) U_Public::EndProgram(0);
    QDialog::done(r);
}

namespace U_Public {

bool Select_Account(int zt)
{
    tp::ClientDataSet list;
    QString why; // the server's word on an empty list
    {
        tp::OleVariant v1;
        // The list is filled only on status 0. When ServerCall itself fails, the function returns
        // false without ending the program, unlike the empty list at start-up below.
        if (!ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) {
                const int status = Send(s, &TServerMethods1Client::Get_Account, v1);
                if (status == 0) list.setData(v1);
                why = Result_Str;
                return status;
            }))
            return false;
    }
    if (!list.Active()) list.CreateDataSet();
    if (list.IsEmpty()) {
        // an empty chooser would leave the user guessing; at start-up there is nothing to work on
        tp::Msg::Info(why.isEmpty() ? QStringLiteral("服务器上没有可用的账套，请检查服务器的数据库设置和日志。") : why);
        if (zt == 0) U_Public::EndProgram(0);
        return false;
    }
    list.First();
    // With three sets whose db_zt is 0, 1, 0 the second is taken without a dialog; with 0, 0, 0
    // the chooser opens. From the status bar this block is skipped, so even a single set is shown.
    if (zt == 0) {
        if (list.RecordCount() == 1) {
            takeRow(list);
            return true;
        }
        // The field is looked up first, so a list without that column goes on to the chooser.
        if (list.FindField(QStringLiteral("db_zt")) &&
            list.Locate(QStringLiteral("db_zt"), QVariant(1))) {
            takeRow(list);
            return true;
        }
    }
    TF_Account chooser(QApplication::activeWindow());
    chooser.ClientDataSet1->CopyDataSet(list);
    // Has to come before exec(): left at its default 0, cancelling from the status bar would end
    // the program.
    chooser.Tag = zt;
    chooser.FormShow();
    return chooser.exec() == QDialog::Accepted;
}

} // namespace U_Public
