/*
 * Runs the sheet that moves goods from one warehouse to another. CDS_DB holds the lines, which
 * come from the goods picker, a scanned serial or a stored temporary document; its signals run
 * linesChanged, which locks the issuing warehouse while lines exist. Save checks the head and goes
 * on to SaveTempDb, or to SaveDB and transfer::post. Temp_ID carries the id of an opened temporary
 * document into the header, and m_road holds the callbacks handed to post. NextSheet clears the
 * form for another transfer.
 */
#include "TF_KC_Change.h"

#include "TF_Kc_ChangeTs.h"
#include "TF_Kc_SelectDb.h"
#include "TransferSheet.h"
#include "Widgets.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/F_SelectSP1.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/Currency.h"
#include "protocol/MovementKinds.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using inv::button;
using inv::named;
using U_Public::QuotedStr;

namespace {
// Doubles as the ini section for the print box and the handler, so a new value would lose the
// stored choices.
const QString kcChangeSection = QStringLiteral("F_KC_Change");

} // namespace

TF_KC_Change::TF_KC_Change(QWidget* parent) : TDockForm(parent)
{
    setObjectName(kcChangeSection);
    setWindowTitle(QStringLiteral("库存调拔"));
    CDS_DB = new tp::ClientDataSet(QStringLiteral("CDS_DB"), this);
    CDS_DB_DJ = new tp::ClientDataSet(QStringLiteral("CDS_DB_DJ"), this);
    CDS_DB_DD = new tp::ClientDataSet(QStringLiteral("CDS_DB_DD"), this);
    // The line set needs its fields before the grid is built on it and before a line is appended.
    tp::doc::declare(*CDS_DB, tp::doc::lineFields());

    AdvComboBox_ck1 = named(new QComboBox, "AdvComboBox_ck1");
    AdvComboBox_ck1->addItems(U_Public::Ware_Name);
    AdvComboBox_ck1->setCurrentIndex(-1);
    AdvComboBox_ck2 = named(new QComboBox, "AdvComboBox_ck2");
    U_Public::Load_AllCkxx(AdvComboBox_ck2);
    AdvComboBox_ck2->setCurrentIndex(-1);
    DateTimePicker_djrq = named(new QDateEdit(QDate::currentDate()), "DateTimePicker_djrq");
    DateTimePicker_djrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_djrq->setCalendarPopup(true);
    AdvComboBox_jbr = named(new QComboBox, "AdvComboBox_jbr");
    U_Public::Load_Ygxx(AdvComboBox_jbr, 0);
    AdvEdit_bz = named(new QLineEdit, "AdvEdit_bz");
    AdvEdit_ch = named(new QLineEdit, "AdvEdit_ch");
    AdvEdit_ch->setToolTip(QStringLiteral("可以快速使用串号输入"));
    CheckBox2 = named(new QCheckBox(QStringLiteral("保存后打印单据")), "CheckBox2");
    CheckBox2->setFocusPolicy(Qt::NoFocus);
    SpeedButton_add = button("SpeedButton_add", QStringLiteral("添加商品"), QStringLiteral("快捷键F8"));
    SpeedButton_edit = button("SpeedButton_edit", QStringLiteral("修改商品"), QStringLiteral("快捷键F9"));
    SpeedButton_del = button("SpeedButton_del", QStringLiteral("删除商品"), QStringLiteral("快捷键F10"));
    SpeedButton_print = button("SpeedButton_print", QStringLiteral("打印单据"));
    Button_save = button("Button_save", QStringLiteral("保存(F5)"));
    Button_exit = button("Button_exit", QStringLiteral("退出(Esc)"));
    Button_open = button("Button_open", QStringLiteral("打开"), QStringLiteral("打开临时保存或审核未通过的调拨单据"));

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("发货仓库：")), 0, 0);
    head->addWidget(AdvComboBox_ck1, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("收货仓库：")), 0, 2);
    head->addWidget(AdvComboBox_ck2, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("单据日期：")), 0, 4);
    head->addWidget(DateTimePicker_djrq, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("经办人：")), 0, 6);
    head->addWidget(AdvComboBox_jbr, 0, 7);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton_add, SpeedButton_edit, SpeedButton_del, SpeedButton_print}) tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(new QLabel(QStringLiteral("串号(F2)：")));
    tools->addWidget(AdvEdit_ch);
    DBGridEh1 = named(new DBGridEh, "DBGridEh1");
    m_editor = transfer::buildLineGrid(DBGridEh1, CDS_DB, true,
                            {[this] { EditLine(); }, [this] { DeleteLine(); },
                             [this](const QString& f, const QString& t) { typed(f, t); }});
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("备注：")));
    bottom->addWidget(AdvEdit_bz, 1);
    bottom->addWidget(CheckBox2);
    bottom->addWidget(Button_open);
    bottom->addWidget(Button_save);
    bottom->addWidget(Button_exit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(head);
    v->addLayout(tools);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(bottom);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh1); });
    PopupMenu1->addAction(QStringLiteral("添加商品"), this, &TF_KC_Change::AddGoods);
    PopupMenu1->addAction(QStringLiteral("修改商品"), this, &TF_KC_Change::EditLine);
    PopupMenu1->addAction(QStringLiteral("删除商品"), this, &TF_KC_Change::DeleteLine);
    PopupMenu1->addAction(QStringLiteral("打印单据"), this, &TF_KC_Change::PrintOpen);
    PopupMenu1->addAction(QStringLiteral("保    存"), this, &TF_KC_Change::Save);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_KC_Change::EditLine);
    // Mouse events of a scroll area reach its viewport, and doubleClicked is emitted only for a
    // cell, so this filter is what notices a double click on an empty grid.
    DBGridEh1->viewport()->installEventFilter(this);

    connect(SpeedButton_add, &QPushButton::clicked, this, &TF_KC_Change::AddGoods);
    connect(SpeedButton_edit, &QPushButton::clicked, this, &TF_KC_Change::EditLine);
    connect(SpeedButton_del, &QPushButton::clicked, this, &TF_KC_Change::DeleteLine);
    connect(SpeedButton_print, &QPushButton::clicked, this, &TF_KC_Change::PrintOpen);
    connect(Button_save, &QPushButton::clicked, this, &TF_KC_Change::Save);
    connect(Button_exit, &QPushButton::clicked, this, &TF_KC_Change::close);
    connect(Button_open, &QPushButton::clicked, this, &TF_KC_Change::OpenTemporary);
    for (QWidget* w : std::initializer_list<QWidget*>{AdvComboBox_ck1, AdvComboBox_ck2, AdvComboBox_jbr, AdvEdit_ch}) w->installEventFilter(this);
    // The three signals cover lines being posted, removed and reset; leaving one out could let the
    // warehouse lock and Temp_ID fall out of step with the lines.
    connect(CDS_DB, &tp::ClientDataSet::afterPost, this, &TF_KC_Change::linesChanged);
    connect(CDS_DB, &tp::ClientDataSet::rowsRemoved, this, &TF_KC_Change::linesChanged);
    connect(CDS_DB, &tp::ClientDataSet::reset, this, &TF_KC_Change::linesChanged);

    tp::IniFile ini = U_Public::SysSetupIni();
    CheckBox2->setChecked(ini.ReadBool(kcChangeSection, QStringLiteral("CheckBox2"), true));
    // Connected only after the stored state is set, so loading it does not write it back.
    connect(CheckBox2, &QCheckBox::toggled, this,
            [](bool on) { U_Public::SysSetupIni().WriteBool(kcChangeSection, QStringLiteral("CheckBox2"), on); });
    // Ht_Myyg, when set, wins over the handler stored last time. A name that is not in the list
    // gives index -1; the box is then empty and Save asks for a handler.
    const QString handler = !U_Public::Ht_Myyg.isEmpty() ? U_Public::Ht_Myyg : ini.ReadString(kcChangeSection, QStringLiteral("AdvComboBox_jbr"));
    AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(handler));
    connect(AdvComboBox_jbr, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_opening) U_Public::SysSetupIni().WriteString(kcChangeSection, QStringLiteral("AdvComboBox_jbr"), AdvComboBox_jbr->currentText());
    });
    // Setup_Kcdb governs temporary transfers at both ends: this button for opening them and the
    // choice in Save for storing them.
    Button_open->setVisible(U_Public::Setup_Kcdb);
    DateTimePicker_djrq->setEnabled(U_Public::HasRight(tp::Rights::StockDateChange));
    U_Public::SetDBGrid(this);
    U_Public::RestoreGridLayouts(this);
    // These callbacks let the shared posting code announce, print and clear this sheet, which is
    // why SaveDB does none of it itself while SaveTempDb announces and clears on its own.
    m_road.announce = [this](const QString& djid) { tp::doc::announceSaved(windowTitle(), djid); };
    m_road.print = [](const QString& djid) { U_Print::Print_Kcdb_Cx(djid, false); };
    m_road.nextSheet = [this] { NextSheet(); };
    // Cleared last; while it is set, a change of handler is not written to the ini file.
    m_opening = false;
}

// Keeps the head in step with the lines. The lines belong to the stock of the issuing warehouse,
// so that box stays locked until the last one is gone. Emptying the set also drops Temp_ID, so
// lines entered afterwards do not carry the id of the document opened before.
void TF_KC_Change::linesChanged()
{
    AdvComboBox_ck1->setEnabled(CDS_DB->IsEmpty());
    if (CDS_DB->IsEmpty()) { // an emptied sheet is saved as a new transfer
        Temp_ID.clear();
        m_road.newSheet();
    }
}

void TF_KC_Change::AddGoods()
{
    if (AdvComboBox_ck1->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择发货仓库！"));
        AdvComboBox_ck1->setFocus();
        return;
    }
    tp::BusyCursor busy;
    TF_SelectSP1 picker(this);
    picker.kcmc = AdvComboBox_ck1->currentText();
    picker.Tag = 3;
    picker.setWindowTitle(QStringLiteral("选择商品 当前仓库(") + picker.kcmc + u')');
    for (const char* c : {"dj", "zje"}) picker.DBGridEh3->setColumnVisible(QString::fromLatin1(c), false);
    picker.DBGridEh3->setColumnVisible(QStringLiteral("ys"), true);
    picker.Query();
    // The wait cursor has to end before exec, or it would stay for as long as the picker is open.
    busy.restore();
    if (picker.exec() != QDialog::Accepted) return;
    transfer::appendLines(*CDS_DB, *picker.CDS_Select);
}

// Adds one unit by its serial, on Enter in the serial box. The search is limited to units in stock
// in the issuing warehouse. Once it has run, the box is cleared and focused again for the next
// scan, whether a unit was found or not.
void TF_KC_Change::ScanSerial()
{
    if (AdvComboBox_ck1->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请先选择仓库！"));
        AdvEdit_ch->clear();
        AdvComboBox_ck1->setFocus();
        return;
    }
    const QString text = AdvEdit_ch->text().trimmed();
    if (text.isEmpty()) return;
    tp::ClientDataSet rows;
    bool ok = false;
    {
        tp::BusyCursor busy;
        // The pattern can match several serials, of which one is used: an exact match sorts first,
        // then the lowest Auto_ID. With 12345 and 123 both in stock, typing 123 takes 123. The
        // aliases follow the field names of the sheet's lines, and sl is a fixed 1 because a
        // serial stands for one unit.
        ok = U_Public::Select_SQL(
            QStringLiteral("select a.P_ID as p_id,b.P_Unit as T_P_Unit,b.P_Name as p_name,a.ch,a.ys,a.dj,a.pz,b.Kc_SP,b.P_Gn as p_gn,"
                           "1 as sl,1 as dzl,'' as bz from StockChange a join PartBasic b on a.P_ID=b.P_ID where ") +
                tp::inStockUnitTest(QStringLiteral("a")) + QStringLiteral(" and a.ch like ") + U_Public::LikeStr(text) + U_Public::LikeEscape +
                QStringLiteral(" and a.W_Name=") + QuotedStr(AdvComboBox_ck1->currentText()) +
                QStringLiteral(" order by case when a.ch=") + QuotedStr(text) + QStringLiteral(" then 0 else 1 end,a.Auto_ID"),
            rows);
    }
    if (ok) {
        if (rows.IsEmpty()) {
            tp::Msg::Info(QStringLiteral("串号不存在，请重新输入！"));
        } else {
            rows.First();
            transfer::appendLine(*CDS_DB, rows);
        }
    }
    AdvEdit_ch->clear();
    AdvEdit_ch->setFocus();
}

void TF_KC_Change::EditLine()
{
    if (CDS_DB->IsEmpty()) return;
    transfer::editLine(this, *CDS_DB);
}

void TF_KC_Change::DeleteLine()
{
    m_editor->deleteLine();
}

void TF_KC_Change::typed(const QString& field, const QString& text)
{
    if (CDS_DB->IsEmpty()) return;
    CDS_DB->Edit();
    if (field.compare(QLatin1String("bz"), Qt::CaseInsensitive) == 0) {
        CDS_DB->FieldByName(QStringLiteral("bz")).setAsString(text);
    } else if (field.compare(QLatin1String("sl"), Qt::CaseInsensitive) == 0) {
        const std::optional<tp::Currency> q = tp::Currency::parse(text.trimmed());
        if (!q) {
            // Edit has already opened the line, so text that is no number has to be undone with
            // Cancel; the line keeps its old quantity.
            CDS_DB->Cancel();
            return;
        }
        CDS_DB->FieldByName(QStringLiteral("sl")).setAsFloat(q->toDouble());
        // a serial line's quantity goes back to 1 when it is saved; its amount stays
        if (CDS_DB->FieldByName(QStringLiteral("ch")).AsString().isEmpty())
            CDS_DB->FieldByName(QStringLiteral("zje"))
                .setAsFloat(tp::doc::lineAmount(CDS_DB->FieldByName(QStringLiteral("dj")).AsFloat(), q->toDouble(), 1).toDouble());
    }
    CDS_DB->Post();
}

// Checks the sheet from the lines to the handler and stops at the first gap, so one message
// appears at a time. False also covers a cancelled prompt and a failed save.
bool TF_KC_Change::Save()
{
    if (CDS_DB->IsEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择商品信息！"));
        DBGridEh1->setFocus();
        return false;
    }
    const QString from = AdvComboBox_ck1->currentText(), to = AdvComboBox_ck2->currentText();
    if (from.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择发货仓库！"));
        // The box is disabled while the sheet has lines, and a disabled widget cannot take the
        // focus.
        if (AdvComboBox_ck1->isEnabled()) AdvComboBox_ck1->setFocus();
        return false;
    }
    if (to.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择收货仓库！"));
        AdvComboBox_ck2->setFocus();
        return false;
    }
    if (from == to) {
        tp::Msg::Info(QStringLiteral("发货仓库与收货仓库不能相同！"));
        AdvComboBox_ck2->setFocus();
        return false;
    }
    if (AdvComboBox_jbr->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择经办人！"));
        AdvComboBox_jbr->setFocus();
        return false;
    }
    // Without temporary transfers the sheet is posted at once. Otherwise the prompt sums it up,
    // and its answer picks between storing and posting.
    if (!U_Public::Setup_Kcdb) return SaveDB();
    TF_Kc_ChangeTs prompt(this);
    prompt.setInfo(from, to, U_Public::DateToStr(DateTimePicker_djrq->date()), AdvComboBox_jbr->currentText(),
                   CDS_DB->RecordCount(), transfer::quantityTotal(*CDS_DB));
    if (prompt.exec() != QDialog::Accepted) return false;
    return prompt.temporary() ? SaveTempDb() : SaveDB();
}

// Stores the sheet as a temporary document that OpenTemporary can load again. A failed call
// returns before NextSheet, so the lines and Temp_ID stay for another try.
bool TF_KC_Change::SaveTempDb()
{
    const tp::doc::StockHeader h = header();
    const bool ok = U_Public::ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) {
        // The receiving warehouse sits in h.tail; W_Name1 is the field name under which
        // OpenTemporary reads it back.
        tp::doc::buildStockTempHeader(h, 78, *CDS_DB_DD, QStringLiteral("W_Name1"));
        // Has to come before CDS_DB->Data(), since it is given the same set that is then sent.
        U_Public::yzCDS_Ch(*CDS_DB);
        return U_Public::Send(s, &TServerMethods1Client::Save_Temp_Dj, CDS_DB->Data(), CDS_DB_DD->Data());
    });
    if (!ok) return false;
    tp::doc::announceSaved(windowTitle(), QString());
    NextSheet();
    return true;
}

bool TF_KC_Change::SaveDB()
{
    return transfer::post(m_road, header(), *CDS_DB, *CDS_DB_DJ, CheckBox2->isChecked());
}

// Collects the head for storing, posting and printing, so all three work from the same values.
// oldId is empty for a new sheet and otherwise names the temporary document the sheet was opened
// from.
tp::doc::StockHeader TF_KC_Change::header() const
{
    tp::doc::StockHeader h;
    h.rq = transfer::dateTime(DateTimePicker_djrq->date());
    h.warehouse = AdvComboBox_ck1->currentText();
    h.tail = AdvComboBox_ck2->currentText();
    h.handler = AdvComboBox_jbr->currentText();
    h.remark = AdvEdit_bz->text();
    h.oldId = Temp_ID;
    return h;
}

// Both warehouses keep their choice, and so does the handler unless Ht_Myyg is set, so a series of
// transfers between the same two needs only new lines.
void TF_KC_Change::NextSheet()
{
    CDS_DB->EmptyDataSet();
    DateTimePicker_djrq->setDate(QDate::currentDate());
    AdvEdit_bz->clear();
    AdvEdit_ch->clear();
    Temp_ID.clear();
    if (!U_Public::Ht_Myyg.isEmpty()) AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(U_Public::Ht_Myyg));
    AdvComboBox_ck1->setEnabled(true);
    m_road.newSheet();
}

// Replaces the sheet by a temporary document. The stored lines are loaded into rows before the
// current ones are dropped, so a cancelled choice or a failed load leaves the sheet as it was.
void TF_KC_Change::OpenTemporary()
{
    if (!CDS_DB->IsEmpty() && !tp::Msg::Question(QStringLiteral("有商品正在调拨，是否要打开临时保存调拨单吗?"))) return;
    TF_Kc_SelectDb chooser(this);
    if (chooser.exec() != QDialog::Accepted) return;
    tp::ClientDataSet& d = *chooser.CDS_Dj;
    auto text = [&d](const char* f) { return d.FieldByName(QString::fromLatin1(f)).AsString(); };
    tp::ClientDataSet rows;
    const QString id = text("id");
    {
        tp::BusyCursor busy;
        if (!TDocumentForm::loadTemporaryLines(id, rows)) return;
    }
    AdvComboBox_ck1->setEnabled(true);
    CDS_DB->EmptyDataSet();
    AdvComboBox_ck1->setCurrentIndex(AdvComboBox_ck1->findText(text("W_Name")));
    AdvComboBox_ck2->setCurrentIndex(AdvComboBox_ck2->findText(text("W_Name1")));
    AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(text("Personnel_Name")));
    // The first ten characters hold the day, so a time behind it is cut off. Text that is no valid
    // date leaves the date box unchanged.
    const QDate date = QDate::fromString(text("Date_Time").left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) DateTimePicker_djrq->setDate(date);
    AdvEdit_bz->setText(text("dj_bz"));
    transfer::appendLines(*CDS_DB, rows);
    if (!CDS_DB->IsEmpty()) CDS_DB->First();
    // Assigned after the lines are in: linesChanged clears Temp_ID whenever it finds the set
    // empty, so an id set before EmptyDataSet could be lost and the save would go out without it.
    Temp_ID = id;
    m_road.newSheet();
}

// Prints the sheet as it stands on the form, saved or not; the print after posting goes by
// document id through m_road.print.
void TF_KC_Change::PrintOpen() { transfer::printSheet(*CDS_DB, header(), DateTimePicker_djrq->date()); }

bool TF_KC_Change::eventFilter(QObject* watched, QEvent* event)
{
    // a double click on an empty grid adds goods
    if (watched == DBGridEh1->viewport() && event->type() == QEvent::MouseButtonDblClick && CDS_DB->IsEmpty()) {
        AddGoods();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Enter walks from the issuing to the receiving warehouse, then to the handler and the
        // remark; in the serial box it looks the serial up. Returning true stops the key there.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (watched == AdvEdit_ch) ScanSerial();
            else if (watched == AdvComboBox_ck1) AdvComboBox_ck2->setFocus();
            else if (watched == AdvComboBox_ck2) AdvComboBox_jbr->setFocus();
            else if (watched == AdvComboBox_jbr) AdvEdit_bz->setFocus();
            else return TDockForm::eventFilter(watched, event);
            return true;
        }
    }
    return TDockForm::eventFilter(watched, event);
}

void TF_KC_Change::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        // Goes through the button, so the key does nothing while the button is disabled.
        case Qt::Key_F5: Button_save->click(); return;
        case Qt::Key_F8: AddGoods(); return;
        case Qt::Key_F9: EditLine(); return;
        case Qt::Key_F10: DeleteLine(); return;
        case Qt::Key_F2: AdvEdit_ch->setFocus(); return;
        default: break;
        }
    }
    TDockForm::keyPressEvent(event);
}

void TF_KC_Change::closeEvent(QCloseEvent* event)
{
    // Asks before unsaved lines are dropped. A yes is remembered, so a repeated close event does
    // not ask again; on a no, ignore keeps the window open.
    if (!m_closeConfirmed && !CDS_DB->IsEmpty()) {
        if (!tp::Msg::Question(QStringLiteral("有商品正在进行调拔是否确认要退出?"))) {
            event->ignore();
            return;
        }
        m_closeConfirmed = true;
    }
    TDockForm::closeEvent(event);
}

void TF_KC_Change::SaveGridLayouts() { U_Public::SaveGridLayouts(this); }
