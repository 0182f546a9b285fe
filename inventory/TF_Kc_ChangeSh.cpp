/*
 * Settles transfers that wait for approval. Open_TempSh fills the waiting list, and chooseTransfer
 * copies one transfer into CDS_DB, the header boxes and Temp_ID, where its lines can be corrected.
 * Save checks the form, asks through TF_Kc_ChangeShTs and goes on to SaveDB, which posts, or to
 * ShNot, which rejects. Temp_ID ties these steps together, since it names the waiting transfer in
 * both the posting header and the rejection. NextSheet empties the form and reloads the list,
 * called by ShNot directly and handed to m_road as a hook for postings.
 */
#include "TF_Kc_ChangeSh.h"

#include "TF_Kc_ChangeShTs.h"
#include "TransferSheet.h"
#include "Widgets.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsInventory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

using inv::button;
using inv::named;
using U_Public::QuotedStr;

namespace {
// Serves as object name and as settings section, so changing it drops the stored handler and print
// choice.
const QString kcChangeShSection = QStringLiteral("F_Kc_ChangeSh");
} // namespace

TF_Kc_ChangeSh::TF_Kc_ChangeSh(QWidget* parent) : TDockForm(parent)
{
    setObjectName(kcChangeShSection);
    setWindowTitle(QStringLiteral("调拨审核"));
    CDS_TempSh = new tp::ClientDataSet(QStringLiteral("CDS_TempSh"), this);
    CDS_DB = new tp::ClientDataSet(QStringLiteral("CDS_DB"), this);
    CDS_DB_DJ = new tp::ClientDataSet(QStringLiteral("CDS_DB_DJ"), this);
    // CDS_DB is not opened by a query here. Its fields are declared up front, so that the grid has
    // columns to show and appendLines has fields to fill.
    tp::doc::declare(*CDS_DB, tp::doc::lineFields());

    DBGridEh1 = named(new DBGridEh, "DBGridEh1");
    DBGridEh1->setDataSet(CDS_TempSh);
    DBGridEh1->addColumn(QStringLiteral("Date_Time"), QStringLiteral("调拔日期"));
    DBGridEh1->addColumn(QStringLiteral("W_Name"), QStringLiteral("调出仓库"));
    DBGridEh1->addColumn(QStringLiteral("W_Name1"), QStringLiteral("调入仓库"));
    auto* listMenu = new QMenu(this);
    listMenu->addAction(QStringLiteral("选中"), this, &TF_Kc_ChangeSh::chooseTransfer);
    listMenu->addAction(QStringLiteral("刷新"), this, &TF_Kc_ChangeSh::Open_TempSh);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this, listMenu](const QPoint& p) { listMenu->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Kc_ChangeSh::chooseTransfer);

    Label_Ck1 = named(new QLabel, "Label_Ck1");
    Label_Ck2 = named(new QLabel, "Label_Ck2");
    DateTimePicker_djrq = named(new QDateEdit(QDate::currentDate()), "DateTimePicker_djrq");
    DateTimePicker_djrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_djrq->setCalendarPopup(true);
    AdvComboBox_jbr = named(new QComboBox, "AdvComboBox_jbr");
    U_Public::Load_Ygxx(AdvComboBox_jbr, 0);
    AdvComboBox1 = named(new QComboBox, "AdvComboBox1");
    // This box stays hidden. It is there for Get_Selectck, which builds the warehouse list of the
    // query in Open_TempSh from it; the blank first entry is the current one.
    AdvComboBox1->addItem(QString());
    AdvComboBox1->addItems(U_Public::Ware_Name);
    AdvComboBox1->hide();
    AdvEdit_bz = named(new QLineEdit, "AdvEdit_bz");
    SpeedButton_edit = button("SpeedButton_edit", QStringLiteral("修改商品"), QStringLiteral("快捷键F9"));
    SpeedButton_del = button("SpeedButton_del", QStringLiteral("删除商品"), QStringLiteral("快捷键F10"));
    SpeedButton_print = button("SpeedButton_print", QStringLiteral("打印单据"));
    Button_save = button("Button_save", QStringLiteral("保存(F5)"));
    Button_exit = button("Button_exit", QStringLiteral("退出(Esc)"));
    CheckBox2 = named(new QCheckBox(QStringLiteral("保存后打印单据")), "CheckBox2");
    CheckBox2->setFocusPolicy(Qt::NoFocus);
    DBGridEh2 = named(new DBGridEh, "DBGridEh2");
    // The grid reports back through these three callbacks, so edits and deletions started in the
    // grid pass the same rights checks as the buttons and keys.
    m_editor = transfer::buildLineGrid(DBGridEh2, CDS_DB, false,
                            {[this] { EditLine(); }, [this] { DeleteLine(); },
                             [this](const QString& f, const QString& t) { typed(f, t); }});

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("发货仓库：")), 0, 0);
    head->addWidget(Label_Ck1, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("收货仓库：")), 0, 2);
    head->addWidget(Label_Ck2, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("单据日期：")), 0, 4);
    head->addWidget(DateTimePicker_djrq, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("经办人：")), 0, 6);
    head->addWidget(AdvComboBox_jbr, 0, 7);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton_edit, SpeedButton_del, SpeedButton_print}) tools->addWidget(b);
    tools->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("备注：")));
    bottom->addWidget(AdvEdit_bz, 1);
    bottom->addWidget(CheckBox2);
    bottom->addWidget(Button_save);
    bottom->addWidget(Button_exit);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("以下是所有未审核单据，右击鼠标选中或刷新单据")));
    left->addWidget(DBGridEh1, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(head);
    right->addLayout(tools);
    right->addWidget(DBGridEh2, 1);
    right->addLayout(bottom);
    auto* h = new QHBoxLayout(this);
    h->addLayout(left, 1);
    h->addLayout(right, 3);
    h->addWidget(AdvComboBox1);

    connect(SpeedButton_edit, &QPushButton::clicked, this, &TF_Kc_ChangeSh::EditLine);
    connect(SpeedButton_del, &QPushButton::clicked, this, &TF_Kc_ChangeSh::DeleteLine);
    connect(SpeedButton_print, &QPushButton::clicked, this, &TF_Kc_ChangeSh::PrintOpen);
    connect(Button_save, &QPushButton::clicked, this, &TF_Kc_ChangeSh::Save);
    connect(Button_exit, &QPushButton::clicked, this, &TF_Kc_ChangeSh::close);
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, &TF_Kc_ChangeSh::EditLine);

    tp::IniFile ini = U_Public::SysSetupIni();
    CheckBox2->setChecked(ini.ReadBool(kcChangeShSection, QStringLiteral("CheckBox2"), false));
    connect(CheckBox2, &QCheckBox::toggled, this,
            [](bool on) { U_Public::SysSetupIni().WriteBool(kcChangeShSection, QStringLiteral("CheckBox2"), on); });
    // Ht_Myyg, when set, wins over the handler remembered in the settings. A name that is not in
    // the box gives index -1, and Save then asks for a handler.
    const QString handler = !U_Public::Ht_Myyg.isEmpty() ? U_Public::Ht_Myyg : ini.ReadString(kcChangeShSection, QStringLiteral("AdvComboBox_jbr"));
    AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(handler));
    connect(AdvComboBox_jbr, &QComboBox::currentIndexChanged, this, [this] {
        // m_opening holds back writes until the constructor is done. After that a change of
        // handler is remembered, including one made by NextSheet.
        if (!m_opening) U_Public::SysSetupIni().WriteString(kcChangeShSection, QStringLiteral("AdvComboBox_jbr"), AdvComboBox_jbr->currentText());
    });
    // Without this right the date stays at today, which NextSheet sets again for each new sheet.
    DateTimePicker_djrq->setEnabled(U_Public::HasRight(tp::Rights::StockDateChange));
    U_Public::SetDBGrid(this);
    // typed() does not look at rights itself, so the read-only column is what keeps quantities
    // from being typed by an operator without this right.
    if (!U_Public::HasRight(tp::Rights::TransferApproveEdit)) DBGridEh2->dataModel()->setColumnReadOnly(QStringLiteral("sl"), true);
    U_Public::RestoreGridLayouts(this);
    // SaveDB passes the lines to transfer::post together with m_road and does not announce, print
    // or clear the form itself. These hooks supply those steps, so they have to be set before a
    // sheet can be posted.
    m_road.announce = [this](const QString& djid) { tp::doc::announceSaved(windowTitle(), djid); };
    m_road.print = [](const QString& djid) { U_Print::Print_Kcdb_Cx(djid, false); };
    m_road.nextSheet = [this] { NextSheet(); };
    Open_TempSh();
    m_opening = false;
}

// TempSheet holds a row per line, and the grouping folds them into one entry per transfer: three
// lines with the same id and header fields show up once. Rows with quantity 0 are left out, so a
// transfer made up of such rows is not listed.
void TF_Kc_ChangeSh::Open_TempSh()
{
    tp::BusyCursor busy;
    U_Public::Select_SQL(QStringLiteral("select id,W_Name,W_Name1,Date_Time,dj_bz from TempSheet where zt=78 and SaveZT=0 and sl<>0"
                                        " and W_Name1 in (") +
                             U_Public::Get_Selectck(AdvComboBox1) +
                             QStringLiteral(") group by id,W_Name,W_Name1,Date_Time,dj_bz order by Date_Time desc,id"),
                         *CDS_TempSh);
    // The result of Select_SQL is not looked at; a list that did not open is caught by Active().
    if (CDS_TempSh->Active() && !CDS_TempSh->IsEmpty()) CDS_TempSh->First();
}

// Loads the lines into a local data set first. If that fails, the transfer already on the form
// stays as it was, with its labels, Temp_ID and lines still matching each other.
void TF_Kc_ChangeSh::chooseTransfer()
{
    if (!CDS_TempSh->Active() || CDS_TempSh->IsEmpty()) return;
    auto text = [this](const char* f) { return CDS_TempSh->FieldByName(QString::fromLatin1(f)).AsString(); };
    tp::ClientDataSet rows;
    {
        tp::BusyCursor busy;
        if (!TDocumentForm::loadTemporaryLines(text("id"), rows)) return;
    }
    Label_Ck1->setText(text("W_Name"));
    Label_Ck2->setText(text("W_Name1"));
    Temp_ID = text("id");
    AdvEdit_bz->setText(text("dj_bz"));
    CDS_DB->EmptyDataSet();
    transfer::appendLines(*CDS_DB, rows);
    if (!CDS_DB->IsEmpty()) CDS_DB->First();
    // Starts a new sheet on the road, so that this transfer does not go out under the posting key
    // of the one shown before.
    m_road.newSheet();
}

// The right is checked here and in DeleteLine, not at the callers, because buttons, function keys
// and grid callbacks all end in these two methods.
void TF_Kc_ChangeSh::EditLine()
{
    if (!U_Public::CheckRight(tp::Rights::TransferApproveEdit)) return;
    if (CDS_DB->IsEmpty()) return;
    transfer::editLine(this, *CDS_DB);
}

void TF_Kc_ChangeSh::DeleteLine()
{
    if (!U_Public::CheckRight(tp::Rights::TransferApproveEdit)) return;
    m_editor->deleteLine();
}

// Takes over text typed into a grid cell. Field names are compared without regard to case, and a
// quantity is trimmed before it is read: " 3.5 " is stored as 3.5, while "abc" or an empty cell
// leaves the old quantity.
void TF_Kc_ChangeSh::typed(const QString& field, const QString& text)
{
    if (CDS_DB->IsEmpty()) return;
    CDS_DB->Edit();
    if (field.compare(QLatin1String("bz"), Qt::CaseInsensitive) == 0) {
        CDS_DB->FieldByName(QStringLiteral("bz")).setAsString(text);
    } else if (field.compare(QLatin1String("sl"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const double q = text.trimmed().toDouble(&ok);
        if (!ok) {
            // Ends the edit begun above; without it the record would stay in edit state after a
            // refused entry.
            CDS_DB->Cancel();
            return;
        }
        // stored as typed; the amount is left, serial lines go back to 1 when the approval posts
        CDS_DB->FieldByName(QStringLiteral("sl")).setAsFloat(q);
    }
    CDS_DB->Post();
}

// The checks run before the prompt asks for the decision, so a rejection too needs lines, two
// different warehouses and a handler. False means a check failed, the prompt was cancelled or the
// chosen branch returned false.
bool TF_Kc_ChangeSh::Save()
{
    if (CDS_DB->IsEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择商品信息！"));
        DBGridEh1->setFocus();
        return false;
    }
    if (Label_Ck1->text() == Label_Ck2->text()) {
        tp::Msg::Info(QStringLiteral("发货仓库与收货仓库不能相同！"));
        return false;
    }
    if (AdvComboBox_jbr->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择经办人！"));
        AdvComboBox_jbr->setFocus();
        return false;
    }
    TF_Kc_ChangeShTs prompt(this);
    // The prompt shows the state after corrections: line count and total come from CDS_DB, not
    // from the waiting list.
    prompt.setInfo(Label_Ck1->text(), Label_Ck2->text(), U_Public::DateToStr(DateTimePicker_djrq->date()),
                   AdvComboBox_jbr->currentText(), CDS_DB->RecordCount(), transfer::quantityTotal(*CDS_DB));
    if (prompt.exec() != QDialog::Accepted) return false;
    return prompt.approved() ? SaveDB() : ShNot(prompt.reason());
}

// Hands the transfer back with a reason. The statement may run without changing a row, so its
// success alone does not prove a rejection; the rows are counted again afterwards.
bool TF_Kc_ChangeSh::ShNot(const QString& reason)
{
    // only a transfer still waiting is handed back; one approved meanwhile stays approved
    const QString id = QuotedStr(Temp_ID);
    if (U_Public::Exec_SQL(tp::Statements::inventory::transferReject, {reason, Temp_ID})) {
        tp::ClientDataSet state;
        // Counts the rows of this transfer that are not in state 2. If three rows were all
        // rejected, n is 0 and the form moves on; if they have another state, n is 3, and the form
        // keeps the transfer after the message.
        if (U_Public::Select_SQL(QStringLiteral("select count(*) as n from TempSheet where zt=78 and SaveZT<>2 and id=") + id, state) &&
            state.FieldByName(QStringLiteral("n")).AsInteger() > 0) {
            tp::Msg::Info(QStringLiteral("单据已经变化，请重新查询！"));
            return false;
        }
    }
    NextSheet();
    return true;
}

// Makes none of the checks in Save and does not ask, so a caller has to have done both.
bool TF_Kc_ChangeSh::SaveDB()
{
    return transfer::post(m_road, header(), *CDS_DB, *CDS_DB_DJ, CheckBox2->isChecked());
}

// Read from the boxes at the time of the call, so a changed date, handler or remark goes along.
// The receiving warehouse travels in tail: a transfer from A to B gives warehouse A and tail B.
tp::doc::StockHeader TF_Kc_ChangeSh::header() const
{
    tp::doc::StockHeader h;
    h.rq = transfer::dateTime(DateTimePicker_djrq->date());
    h.warehouse = Label_Ck1->text();
    h.tail = Label_Ck2->text();
    h.handler = AdvComboBox_jbr->currentText();
    h.remark = AdvEdit_bz->text();
    h.oldId = Temp_ID;
    return h;
}

// Reloads the list so that a transfer settled just now drops out, then clears what belonged to it.
// Temp_ID has to go with the lines, or the next header() would still name the old transfer. The
// handler stays as chosen unless Ht_Myyg is set.
void TF_Kc_ChangeSh::NextSheet()
{
    Open_TempSh();
    Label_Ck1->clear();
    Label_Ck2->clear();
    Temp_ID.clear();
    DateTimePicker_djrq->setDate(QDate::currentDate());
    AdvEdit_bz->clear();
    CDS_DB->EmptyDataSet();
    if (!U_Public::Ht_Myyg.isEmpty()) AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(U_Public::Ht_Myyg));
    m_road.newSheet();
}

// Prints the lines as they stand on the form, including corrections not yet posted.
void TF_Kc_ChangeSh::PrintOpen() { transfer::printSheet(*CDS_DB, header(), DateTimePicker_djrq->date()); }

// Keys count when pressed alone; the keypad modifier is let through as well, while combinations
// such as Ctrl+F5 go to the base class. F5 clicks the button instead of calling Save, so it does
// nothing while the button is disabled.
void TF_Kc_ChangeSh::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_F5: Button_save->click(); return;
        case Qt::Key_F9: EditLine(); return;
        case Qt::Key_F10: DeleteLine(); return;
        default: break;
        }
    }
    TDockForm::keyPressEvent(event);
}

void TF_Kc_ChangeSh::SaveGridLayouts() { U_Public::SaveGridLayouts(this); }
