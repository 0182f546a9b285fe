/*
 * Finds past sales by period, handler and number, shows their lines and prints a chosen receipt
 * again. OpenDj turns the filter fields into a query and loads the sales into CDS_Dj; a change of
 * its current row makes openLines load that sale's lines into CDS_Mx. The constructor runs no
 * query, so both lists stay empty until a filter changes or OpenDj is called. printCurrent hands
 * the current sale's number to PrintXP and closes the dialog.
 */
#include "F_bdxp.h"
#include "U_Pos.h"
#include "U_PosPrint.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {


TF_bdxp::TF_bdxp(const QStringList& handlers, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_bdxp"));
    setWindowTitle(QStringLiteral("补打小票"));
    resize(900, 600);
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // The period starts at 00:01:01 today and ends at the moment the dialog is created; a sale
    // made after that falls outside until the end is moved.
    DateTimePicker1 = new QDateTimeEdit(QDateTime(QDate::currentDate(), QTime(0, 1, 1)), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateTimeEdit* e : {DateTimePicker1, DateTimePicker2}) {
        // OpenDj formats the limits with the same kStamp, so the query uses the precision the
        // operator sees.
        e->setDisplayFormat(kStamp);
        e->setCalendarPopup(true);
    }
    ComboBox_jbr = new QComboBox(this);
    ComboBox_jbr->setObjectName(QStringLiteral("ComboBox_jbr"));
    QStringList list = handlers;
    // Guarantees that entry 0 exists before it is overwritten. A list of "", A, B becomes "所有员工",
    // A, B, and index 0 then means no handler filter in OpenDj.
    if (list.isEmpty()) list << QString();
    list[0] = QStringLiteral("所有员工");
    ComboBox_jbr->addItems(list);
    ComboBox_jbr->setCurrentIndex(0);
    Edit_djh = new QLineEdit(this);
    Edit_djh->setObjectName(QStringLiteral("Edit_djh"));
    Edit_djh->installEventFilter(this);
    Button_more = new QPushButton(QStringLiteral("更多查询"), this);
    Button_more->setObjectName(QStringLiteral("Button_more"));
    auto* menu = new QMenu(Button_more);
    for (const char* p : {"今天", "昨天", "本周", "本月", "本年", "所有"}) {
        const QString name = QString::fromUtf8(p);
        // name is captured by value because the loop variable is gone when the action fires.
        menu->addAction(name, this, [this, name] { quickPeriod(name); });
    }
    connect(Button_more, &QPushButton::clicked, this, [this, menu] { menu->popup(Button_more->mapToGlobal(QPoint(0, Button_more->height()))); });
    bar->addWidget(new QLabel(QStringLiteral("日期："), this));
    bar->addWidget(DateTimePicker1);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(DateTimePicker2);
    bar->addWidget(Button_more);
    bar->addWidget(new QLabel(QStringLiteral("经办人："), this));
    bar->addWidget(ComboBox_jbr);
    bar->addWidget(new QLabel(QStringLiteral("单据号码："), this));
    bar->addWidget(Edit_djh, 1);
    top->addLayout(bar);

    DBGridEh_dj = new DBGridEh(this);
    DBGridEh_dj->setObjectName(QStringLiteral("DBGridEh_dj"));
    DBGridEh_dj->setDataSet(&CDS_Dj);
    DBGridEh_dj->addColumn(QStringLiteral("id"), QStringLiteral("单据号"));
    DBGridEh_dj->addColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"));
    DBGridEh_dj->addColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"));
    DBGridEh_dj->addColumn(QStringLiteral("C_id"), QStringLiteral("会员编号"));
    DBGridEh_dj->addColumn(QStringLiteral("C_Name"), QStringLiteral("会员姓名"));
    DBGridEh_dj->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh_dj->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    DBGridEh_dj->setReadOnly(true);
    DBGridEh_dj->installEventFilter(this);
    top->addWidget(DBGridEh_dj, 3);

    DBGridEh_mx = new DBGridEh(this);
    DBGridEh_mx->setObjectName(QStringLiteral("DBGridEh_mx"));
    DBGridEh_mx->setDataSet(&CDS_Mx);
    // The first text of each pair must match a column of the select in openLines; zhj and zje are
    // computed there and exist only as aliases.
    const char* cols[][2] = {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"dj", "原价"},
                             {"dzl", "折扣率"},    {"zhj", "售价"},       {"sl", "销售数量"},  {"zje", "总金额"}};
    for (auto& c : cols) DBGridEh_mx->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    DBGridEh_mx->setColumnKind({"dj", "zhj", "zje"}, ColumnKind::Money);
    DBGridEh_mx->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    DBGridEh_mx->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    DBGridEh_mx->setReadOnly(true);
    top->addWidget(DBGridEh_mx, 2);

    auto* buttons = new QHBoxLayout;
    Button_print = new QPushButton(QStringLiteral("打印(F5)"), this);
    Button_print->setObjectName(QStringLiteral("Button_print"));
    // Keeps the dialog from choosing this button as its default on Return; Return in the number
    // field or the sales grid reaches it through eventFilter.
    Button_print->setAutoDefault(false);
    auto* quit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    quit->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Button_print);
    buttons->addWidget(quit);
    top->addLayout(buttons);

    // Placed after both grids have their columns. done writes the layouts back when the dialog
    // closes.
    U_Public::SetDBGrid(this);
    U_Public::RestoreGridLayouts(this);

    connect(Button_print, &QPushButton::clicked, this, &TF_bdxp::printCurrent);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the combo box was filled, so filling it starts no query. The date fields
    // have no such connection: a date set by hand counts from the next query. textEdited reacts to
    // typing, not to text set by code.
    connect(ComboBox_jbr, &QComboBox::currentIndexChanged, this, &TF_bdxp::OpenDj);
    connect(Edit_djh, &QLineEdit::textEdited, this, &TF_bdxp::OpenDj);
    // Keeps the lines in step with the current sale, whether it was moved in the grid or with the
    // arrow keys in the number field.
    connect(&CDS_Dj, &tp::ClientDataSet::currentChanged, this, [this] {
        if (m_followLines) openLines();
    });
}

TF_bdxp::~TF_bdxp() = default;

// accept and reject both end here, so the grid layouts are saved whichever way the dialog closes.
void TF_bdxp::done(int r)
{
    U_Public::SaveGridLayouts(this);
    QDialog::done(r);
}

void TF_bdxp::OpenDj()
{
    tp::BusyCursor busy;
    // Only sales of the logged-in operator are listed, and both ends of the period are included.
    QString sql = QStringLiteral("select id,W_Name,Personnel_Name,C_id,C_Name,Date_Time,SS_je,FK_Xj,FK_Czk,FK_Xyk,FK_Djq,jf,yh_je,fk_jf,"
                                 "xf_jf from PJ_CK where U_Name=%1 and Date_Time>=%2 and Date_Time<=%3")
                      .arg(U_Public::QuotedStr(U_Public::U_Name), U_Public::QuotedStr(DateTimePicker1->dateTime().toString(kStamp)),
                           U_Public::QuotedStr(DateTimePicker2->dateTime().toString(kStamp)));
    if (ComboBox_jbr->currentIndex() > 0) sql += QStringLiteral(" and Personnel_Name=") + U_Public::QuotedStr(ComboBox_jbr->currentText());
    const QString number = Edit_djh->text();
    // LikeStr gives the pattern and LikeEscape completes the same like clause, so the two must
    // stay together in this order.
    if (!number.isEmpty()) sql += QStringLiteral(" and id like ") + U_Public::LikeStr(number) + U_Public::LikeEscape;
    sql += QStringLiteral(" order by Date_Time");
    // The query fills a local set first; if it fails, the sales already shown stay as they are.
    tp::ClientDataSet ds;
    if (!Select_SQL(sql, ds)) return;
    CDS_Dj.LoadFromPacket(ds.ToPacket());
    CDS_Dj.First();
    // Called directly as well, because an empty result need not signal a change of row, and the
    // lines of the earlier sale have to go.
    openLines();
}

void TF_bdxp::openLines()
{
    // Without a current sale the line set is closed, so no lines stand there without their sale.
    if (CDS_Dj.IsEmpty() || CDS_Dj.RecNo() < 0) {
        CDS_Mx.Close();
        return;
    }
    tp::BusyCursor busy;
    const QString id = CDS_Dj.FieldByName(QStringLiteral("id")).AsString();
    tp::ClientDataSet ds;
    // The selling price and the total are computed by the database: dj 20, dzl 0.8 and sl 3 give
    // zhj 16 and zje 48. The left join keeps a line whose product is not in PartBasic, with its
    // name and unit empty. Auto_ID fixes the order of the lines.
    if (!Select_SQL(QStringLiteral("select StockChange.P_ID,P_Name,T_P_Unit,T_P_Tm,dj,sl,dj*dzl as zhj,dzl,dj*dzl*sl as zje,ch,ys,pz "
                                   "from StockChange left join PartBasic on StockChange.P_ID=PartBasic.P_ID where StockChange.id=") +
                        U_Public::QuotedStr(id) + QStringLiteral(" order by StockChange.Auto_ID"),
                    ds))
        return;
    CDS_Mx.LoadFromPacket(ds.ToPacket());
}

void TF_bdxp::printCurrent()
{
    if (CDS_Dj.IsEmpty() || CDS_Dj.RecNo() < 0) return;
    // Stops the row handler from querying lines while the receipt is printed and the dialog
    // closes. It is not set back, as accept follows.
    m_followLines = false;
    PrintXP(CDS_Dj.FieldByName(QStringLiteral("id")).AsString(), tp::Currency());
    accept();
}

void TF_bdxp::quickPeriod(const QString& name)
{
    const QDate today = QDate::currentDate();
    const QTime first(0, 1, 1), last(23, 59, 59);
    QDate from = today;
    QDateTime a, b;
    if (name == QStringLiteral("今天")) {
        // Today changes only the dates and keeps the times in the two fields; the other periods
        // run from 00:01:01 to 23:59:59.
        a = QDateTime(today, DateTimePicker1->time());
        b = QDateTime(today, DateTimePicker2->time());
    } else {
        QDate to = today;
        // dayOfWeek counts Monday as 1, so on a Wednesday the week starts 1 - 3 = -2 days from
        // today, on Monday. "本年" reaches back 365 days from today. An unknown name leaves both
        // dates at today.
        if (name == QStringLiteral("昨天")) from = to = today.addDays(-1);
        else if (name == QStringLiteral("本周")) from = today.addDays(1 - today.dayOfWeek());
        else if (name == QStringLiteral("本月")) from = QDate(today.year(), today.month(), 1);
        else if (name == QStringLiteral("本年")) from = today.addDays(-365);
        else if (name == QStringLiteral("所有")) from = QDate(2000, 1, 1);
        a = QDateTime(from, first);
        b = QDateTime(to, last);
    }
    // Setting the fields starts no query by itself, so the one call below sees both new limits.
    DateTimePicker1->setDateTime(a);
    DateTimePicker2->setDateTime(b);
    OpenDj();
}

bool TF_bdxp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Returning true ends the event here, so the dialog does not handle the same Return again.
        if ((watched == Edit_djh || watched == DBGridEh_dj) && enter) {
            Button_print->click();
            return true;
        }
        // The arrows move the current sale while the focus stays in the number field, so typing
        // can go on. They are swallowed even when the list is empty.
        if (watched == Edit_djh && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            if (!CDS_Dj.IsEmpty()) {
                if (k->key() == Qt::Key_Up) CDS_Dj.Prior();
                else CDS_Dj.Next();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_bdxp::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) Button_print->click();
    else if (event->key() == Qt::Key_Escape) reject();
    else QDialog::keyPressEvent(event);
}

} // namespace pos
