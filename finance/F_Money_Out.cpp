/*
 * Lists money records of one kind, summed per name on one page and singly on the other, and keeps
 * the list in step with the edits made from it. The MoneyKind supplies the texts, the rights and
 * the zt value that selects the rows, so the same code serves both kinds. Add and Change fill a
 * record dialog and pass it to runDialog, which refreshes the name filter, queries again and finds
 * the record. Delete runs its statement itself and then takes the row out of the detail list.
 * runQuery reads the filter box, so the box must be set before Query is called.
 */
#include "F_Money_Out.h"

#include "MoneyDialogs.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/StatementsFinance.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

TQueryForm::Setup setupOf(const MoneyKind& k)
{
    TQueryForm::Setup s;
    s.form = k.listForm;
    s.caption = k.listCaption;
    s.criteria = TQueryForm::Dates;
    s.status = k.status;
    return s;
}


} // namespace

// m_kind is a reference, so the MoneyKind passed in must outlive the window.
TF_Money_Out::TF_Money_Out(const MoneyKind& kind, QWidget* parent) : TQueryForm(setupOf(kind), parent), m_kind(kind)
{
    SpeedButton_Add = toolButton("SpeedButton_Add", kind.add, QStringLiteral("快捷键是：F2"));
    connect(SpeedButton_Add, &QPushButton::clicked, this, &TF_Money_Out::Add);
    SpeedButton10->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F4"));
    SpeedButton13->setToolTip(QStringLiteral("快捷键是：Esc"));
    bindKey(Qt::Key_F2, [this] { Add(); });
    bindKey(Qt::Key_F3, [this] { exportCurrent(); });
    bindKey(Qt::Key_F4, [this] { printCurrent(); });

    addCriterion(new QLabel(kind.nameTitle + QStringLiteral("："), this));
    AdvComboBox4 = new QComboBox(this);
    AdvComboBox4->setObjectName(QStringLiteral("AdvComboBox4"));
    AdvComboBox4->setEditable(false);
    AdvComboBox4->setMinimumWidth(140);
    U_Public::Load_FyZc(AdvComboBox4, kind.zt);
    AdvComboBox4->insertItem(0, fin::kAll);
    // Inserting at 0 pushes an already current name down to index 1, so the choice is set back.
    // Index 0 means no name filter to runQuery.
    AdvComboBox4->setCurrentIndex(0);
    addCriterion(AdvComboBox4);

    m_summary = addTab(kind.summaryPage, QStringLiteral("DBGridEh1"), QStringLiteral("CDS_HZ"));
    DBGridEh* hz = grid(m_summary);
    hz->addColumn(QStringLiteral("mc"), kind.nameTitle, 180);
    hz->addColumn(QStringLiteral("zje"), QStringLiteral("发生金额"), 120, ColumnKind::Money);
    hz->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    connect(hz, &QAbstractItemView::doubleClicked, this, &TF_Money_Out::ShowDetail);
    QMenu* m = gridMenu(m_summary);
    // the column chooser serves the detail list only
    m->actions().value(0)->setVisible(false);
    m->actions().value(1)->setVisible(false);
    // addAction appends the new item, then insertAction moves it before the one at index 2. The
    // two items above are hidden, not removed, so the indexes still hold.
    m->insertAction(m->actions().value(2), m->addAction(kind.add, this, &TF_Money_Out::Add));
    m->addSeparator();
    m->addAction(QStringLiteral("查看明细"), this, &TF_Money_Out::ShowDetail)->setObjectName(QStringLiteral("N_Detail"));

    m_detail = addTab(kind.detailPage, QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Mx"));
    DBGridEh* mx = grid(m_detail);
    mx->addColumn(QStringLiteral("mc"), kind.nameTitle, 140);
    mx->addColumn(QStringLiteral("rq"), QStringLiteral("单据日期"), 90);
    mx->addColumn(QStringLiteral("je"), kind.amountTitle, 100, ColumnKind::Money);
    mx->addColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 80);
    mx->addColumn(QStringLiteral("Settlement"), kind.settlementTitle, 90);
    mx->addColumn(QStringLiteral("jrrq"), QStringLiteral("制单日期"), 140);
    mx->addColumn(QStringLiteral("bz"), QStringLiteral("备注"), 200);
    mx->setFooter(QStringLiteral("mc"), FooterValueType::StaticText, QStringLiteral("记录数："));
    mx->setFooter(QStringLiteral("rq"), FooterValueType::Count);
    mx->setFooter(QStringLiteral("je"), FooterValueType::Sum);
    connect(mx, &QAbstractItemView::doubleClicked, this, &TF_Money_Out::Change);
    QMenu* d = gridMenu(m_detail);
    QAction* exportItem = d->actions().value(2); // after "设置显示列" and its separator
    // Each item goes in front of the remembered action, which gives the order add, change, remove;
    // a fixed index would point elsewhere after the first insert.
    for (const auto& [text, slot] : {std::pair{kind.add, &TF_Money_Out::Add}, std::pair{kind.change, &TF_Money_Out::Change},
                                     std::pair{kind.remove, &TF_Money_Out::Delete}}) {
        QAction* a = new QAction(text, d);
        connect(a, &QAction::triggered, this, slot);
        d->insertAction(exportItem, a);
    }
    d->insertSeparator(exportItem);
    resize(860, 520);
    finishSetup();
}

void TF_Money_Out::runQuery(int)
{
    // Both pages share this condition, so the summary adds up the very rows the detail lists. For
    // zt 0 and a chosen name X it reads: where zt=0, then the period, then and mc='X'.
    QString where = QStringLiteral(" where zt=%1").arg(m_kind.zt) + periodFilter(QStringLiteral("rq"));
    if (AdvComboBox4->currentIndex() > 0) where += QStringLiteral(" and mc=") + U_Public::QuotedStr(AdvComboBox4->currentText());
    U_Public::Select_SQL(QStringLiteral("select mc, sum(je) as zje from Fy_Sr_jl") + where + QStringLiteral(" group by mc order by mc"),
                         *dataSet(m_summary));
    // Newest first; id settles the order of records with the same date.
    U_Public::Select_SQL(QStringLiteral("select * from Fy_Sr_jl") + where + QStringLiteral(" order by rq desc, id desc"),
                         *dataSet(m_detail));
}

void TF_Money_Out::ShowDetail()
{
    tp::ClientDataSet& hz = *dataSet(m_summary);
    if (!hz.Active() || hz.IsEmpty()) return;
    // The name is read before Query refills the summary. If the box doesn't have it, findText
    // gives -1 and the filter falls back to all names.
    const int at = AdvComboBox4->findText(hz.FieldByName(QStringLiteral("mc")).AsString());
    AdvComboBox4->setCurrentIndex(at > 0 ? at : 0);
    Query();
    setCurrentTab(m_detail);
}

void TF_Money_Out::takeNames(const QComboBox* names)
{
    // The choice is remembered as text because its position can move: with B chosen at index 2 and
    // a new name sorted in ahead of it, B is found again at 3.
    const QString kept = AdvComboBox4->currentText();
    AdvComboBox4->clear();
    AdvComboBox4->addItem(fin::kAll);
    for (int i = 0; i < names->count(); ++i) AdvComboBox4->addItem(names->itemText(i));
    const int at = AdvComboBox4->findText(kept);
    AdvComboBox4->setCurrentIndex(at > 0 ? at : 0);
}

bool TF_Money_Out::runDialog(TMoneyRecordDialog& d, int id)
{
    if (d.exec() != QDialog::Accepted) return false;
    // The filter is refreshed before the query that reads it, and the record is looked up after
    // it, since the query replaces the rows. An id of 0 stands for a new record and skips the
    // lookup.
    takeNames(d.AdvComboBox1);
    Query();
    if (id != 0) dataSet(m_detail)->Locate(QStringLiteral("id"), id);
    return true;
}

void TF_Money_Out::Add()
{
    std::unique_ptr<TMoneyRecordDialog> d;
    {
        // The busy cursor covers only the building of the dialog and ends with this block, before
        // the dialog waits for the user. The dialog is held by a pointer declared outside so that
        // it survives the block.
        tp::BusyCursor busy;
        d = std::make_unique<TMoneyRecordDialog>(m_kind, this);
    }
    runDialog(*d, 0);
}

void TF_Money_Out::Change()
{
    if (!U_Public::CheckRight(5, m_kind.changeRight)) return;
    tp::ClientDataSet& mx = *dataSet(m_detail);
    if (!mx.Active() || mx.IsEmpty()) return;
    // Taken before the dialog runs, because runDialog's query replaces the row it comes from.
    const int id = mx.FieldByName(QStringLiteral("id")).AsInteger();
    std::unique_ptr<TMoneyRecordDialog> d;
    {
        tp::BusyCursor busy;
        d = std::make_unique<TMoneyRecordDialog>(m_kind, this);
        d->setWindowTitle(m_kind.changeCaption);
        const auto pick = [&mx](QComboBox* box, const char* field) {
            // A value that is no longer in the list gives -1, which leaves the box without a
            // selection.
            box->setCurrentIndex(box->findText(mx.FieldByName(QString::fromLatin1(field)).AsString()));
        };
        pick(d->AdvComboBox1, "mc");
        pick(d->AdvComboBox2, "Personnel_Name");
        pick(d->AdvComboBox3, "Settlement");
        d->AdvEdit1->setText(mx.FieldByName(QStringLiteral("je")).AsString());
        d->AdvEdit2->setText(mx.FieldByName(QStringLiteral("bz")).AsString());
        // Only the first ten characters are parsed, so a time after the date does no harm; an
        // empty or unreadable date becomes today.
        const QDate day = QDate::fromString(mx.FieldByName(QStringLiteral("rq")).AsString().left(10), QStringLiteral("yyyy-MM-dd"));
        d->DateTimePicker1->setDate(day.isValid() ? day : QDate::currentDate());
        // Ties the dialog to the existing record; Add leaves the tag alone.
        d->setTag(id);
    }
    runDialog(*d, id);
}

void TF_Money_Out::Delete()
{
    if (!U_Public::CheckRight(5, m_kind.deleteRight)) return;
    tp::ClientDataSet& mx = *dataSet(m_detail);
    if (!mx.Active() || mx.IsEmpty()) return;
    if (!tp::Msg::Question(m_kind.deleteQuestion)) return;
    // Name and amount are read for the log now, while the row is still there.
    const QString name = mx.FieldByName(QStringLiteral("mc")).AsString();
    const QString amount = mx.FieldByName(QStringLiteral("je")).AsString();
    // If the statement fails, nothing is logged and the row stays in the list.
    if (!U_Public::Exec_SQL(m_kind.zt == 0 ? tp::Statements::finance::expenseDelete : tp::Statements::finance::incomeDelete,
                            {mx.FieldByName(QStringLiteral("id")).AsInteger()}))
        return;
    U_Public::InsertLog(m_kind.logName + name + m_kind.logAmount + amount + QStringLiteral("元]"));
    mx.Delete();
}
