/*
 * Shows the operation log for a span of days and for one or all operators, and can clear it. The
 * constructor builds the controls and fills the operator list, but loads no log rows. Query() has
 * QuerySql() turn the current choices into a statement and loads the result into CDS_Log, which
 * feeds the grid. Purge(), reached by button or F2, asks for a right and a confirmation before it
 * runs the clearing statement and empties the grid.
 */
#include "F_Log.h"

#include "MasterCommon.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/StatementsMaster.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace U_Public;

namespace {
// Stays at index 0 of ComboBox1: QuerySql() knows it by that position, not by its text.
const QString kAll = QStringLiteral("所有操作员");
}

TF_Log::TF_Log(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Log"));
    setWindowTitle(QStringLiteral("查看日志"));
    setModal(true);

    auto date = [this](const char* name) {
        auto* d = new QDateEdit(QDate::currentDate(), this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    DateTimePicker1 = date("DateTimePicker1");
    DateTimePicker2 = date("DateTimePicker2");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItem(kAll);
    {
        tp::ClientDataSet ds;
        tp::BusyCursor busy;
        // If this query fails, the list keeps just the entry for all operators, and the log can
        // still be queried by period.
        if (Select_SQL(QStringLiteral("select U_name from users order by id"), ds))
            for (int r = 0; r < ds.RecordCount(); ++r) ComboBox1->addItem(ds.cellAt(r, 0).toString());
    }
    ComboBox1->setCurrentIndex(0);

    BitBtn1 = md::ListButton(this, "BitBtn1", QStringLiteral("查询"));
    BitBtn2 = md::ListButton(this, "BitBtn2", QStringLiteral("删除日志"));
    BitBtn3 = md::ListButton(this, "BitBtn3", QStringLiteral("退出"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Log::Query);
    connect(BitBtn2, &QPushButton::clicked, this, &TF_Log::Purge);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);

    CDS_Log = new tp::ClientDataSet(QStringLiteral("CDS_Log"), this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(CDS_Log);
    DBGridEh1->addColumn(QStringLiteral("Date_Time"), QStringLiteral("操作时间"), 140);
    DBGridEh1->addColumn(QStringLiteral("U_Name"), QStringLiteral("操作员"), 90);
    DBGridEh1->addColumn(QStringLiteral("Content"), QStringLiteral("操作内容"), 480);
    DBGridEh1->setFooter(QStringLiteral("Date_Time"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("U_Name"), FooterValueType::Count);
    DBGridEh1->setWordWrap(true);
    SetDBGrid(this);
    StatusBar1 = new QLabel(QStringLiteral("  F2-删除日志 Esc-退出"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查询时间："), this));
    bar->addWidget(DateTimePicker1);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(DateTimePicker2);
    bar->addWidget(new QLabel(QStringLiteral("操作员："), this));
    bar->addWidget(ComboBox1);
    bar->addWidget(BitBtn1);
    bar->addWidget(BitBtn2);
    bar->addWidget(BitBtn3);
    bar->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(StatusBar1);
    resize(860, 540);
}

void TF_Log::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        Purge();
        return;
    }
    // The base class turns Esc into reject(), so keys not handled above must reach it.
    QDialog::keyPressEvent(event);
}


QString TF_Log::QuerySql() const
{
    const QString d1 = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString d2 = DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Days are compared as text on the first ten characters, which relies on Date_Time starting as
    // yyyy-MM-dd. Both end days count whole: with 2024-03-01 in both pickers, an entry of
    // 2024-03-01 23:59 is still found. A first date later than the second matches nothing.
    QString sql = QStringLiteral("select Date_Time,U_Name,Content from UseLog where substr(Date_Time,1,10)>=") + QuotedStr(d1) +
                  QStringLiteral(" and substr(Date_Time,1,10)<=") + QuotedStr(d2);
    if (ComboBox1->currentIndex() > 0) sql += QStringLiteral(" and U_Name=") + QuotedStr(ComboBox1->currentText());
    return sql + QStringLiteral(" order by Date_Time");
}

void TF_Log::Query()
{
    tp::BusyCursor busy;
    if (Select_SQL(QuerySql(), *CDS_Log) && !CDS_Log->IsEmpty()) CDS_Log->First();
}

void TF_Log::Purge()
{
    if (!CheckRight(tp::Rights::LogDelete)) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除所有日志吗?"))) return;
    bool ok;
    {
        tp::BusyCursor busy;
        ok = Exec_SQL(tp::Statements::master::logClear, {});
    }
    // The rows go only after the server call succeeded. The Active() test covers a purge before
    // the first Query(), when the dataset has not been opened.
    if (ok && CDS_Log->Active()) CDS_Log->EmptyDataSet();
}
