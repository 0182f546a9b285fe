/*
 * Keeps the list of expense or income names: a grid over the rows of one kind in Fy_Sr, and a
 * small dialog for a single name. setZt() has to come first, since the kind goes into the query,
 * the dialog's texts and the choice of delete statement. Add() and Change() open the name dialog,
 * which stores the name itself and closes with OK once the server has taken it; the list is then
 * read again. Delete() instead checks for uses, asks, deletes on the server and drops the row from
 * the loaded set.
 */
#include "F_Set_Fy_Sr.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/PickerSupport.h"
#include "protocol/StatementsFinance.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Fy_Sr::TF_Fy_Sr(const QString& kind, const QString& oldName, int id, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_oldName(oldName), m_id(id)
{
    setObjectName(QStringLiteral("F_Fy_Sr"));
    setWindowTitle(kind + QStringLiteral("设置"));
    setModal(true);
    AdvEdit2 = new QLineEdit(this);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit2->setMaxLength(50);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setMaxLength(100);
    Button1 = Picker::button(this, "Button1", QStringLiteral("保存"));
    Button2 = Picker::button(this, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_Fy_Sr::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The casts give the braced list one element type; with mixed pointer types it would not
    // compile. The button is watched too, so that Enter on it saves.
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit2), static_cast<QWidget*>(AdvEdit1), static_cast<QWidget*>(Button1)})
        w->installEventFilter(this);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(kind + QStringLiteral("名称："), this), 0, 0);
    g->addWidget(AdvEdit2, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("备    注："), this), 1, 0);
    g->addWidget(AdvEdit1, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(buttons);
}

bool TF_Fy_Sr::save()
{
    // The name is stored without outer blanks, and a name of blanks alone counts as empty. The
    // remark is sent as typed.
    const QString name = AdvEdit2->text().trimmed();
    if (name.isEmpty()) {
        tp::Msg::Info(m_kind + QStringLiteral("名称不能为空！"));
        AdvEdit2->setFocus();
        return false;
    }
    // The old name and the id tell the server which row is meant; a new name sends an empty text
    // and 0. If the call fails, the dialog stays open with its entries for another try.
    if (!U_Public::ServerCall(&TServerMethods1Client::Update_Money_FyZc_Mc, name, m_kind, AdvEdit1->text(), m_oldName,
                              qint32(m_id)))
        return false;
    accept();
    return true;
}

bool TF_Fy_Sr::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key, Key_Enter the one on the number pad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // name → remark → 保存
            if (watched == AdvEdit2) AdvEdit1->setFocus();
            else if (watched == AdvEdit1) Button1->setFocus();
            else Button1->click();
            // The key is used up here. Passed on, it would reach QDialog, which presses its
            // default button, and Enter in the name box could save before the remark is typed.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the list ----

TF_Set_Fy_Sr::TF_Set_Fy_Sr(QWidget* parent)
    : TListDialog(QStringLiteral("F_Set_Fy_Sr"), QStringLiteral("费用设置"), QStringLiteral("CDS"), parent)
{
    DBGridEh1->addColumn(QStringLiteral("mc"), QStringLiteral("费用名称"), 180);
    DBGridEh1->addColumn(QStringLiteral("bz"), QStringLiteral("备注"), 220);
    DBGridEh1->setFooter(QStringLiteral("mc"), FooterValueType::StaticText, QStringLiteral("记录数："));
    U_Public::SetDBGrid(this);
    // A double click on a row does the same as F3.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Set_Fy_Sr::Change);
    SpeedButton5 = addCommand("SpeedButton5", QStringLiteral("添加"), Qt::Key_F2, [this] { Add(); });
    SpeedButton7 = addCommand("SpeedButton7", QStringLiteral("修改"), Qt::Key_F3, [this] { Change(); });
    SpeedButton8 = addCommand("SpeedButton8", QStringLiteral("删除"), Qt::Key_F4, [this] { Delete(); });
    SpeedButton13 = addCommand("SpeedButton13", QStringLiteral("退出"), 0, [this] { reject(); });
    SpeedButton5->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton7->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton8->setToolTip(QStringLiteral("快捷键是：F4"));
    SpeedButton13->setToolTip(QStringLiteral("快捷键是：Esc"));
    setStatus(QStringLiteral("  F2-添加 F3-修改 F4-删除 Esc-退出"));
    resize(460, 400);
}

void TF_Set_Fy_Sr::setZt(const QString& kind)
{
    // Set before reload(), whose query filters by it.
    m_zt = kind;
    DBGridEh1->setColumnTitle(QStringLiteral("mc"), kind + QStringLiteral("名称"));
    reload();
}

bool TF_Set_Fy_Sr::reload()
{
    // The order by id matters to Add(), which looks for the new name at the end.
    return U_Public::Select_SQL(QStringLiteral("select * from Fy_Sr where zt=") + U_Public::QuotedStr(m_zt) +
                                    QStringLiteral(" order by id"),
                                *dataSet());
}

void TF_Set_Fy_Sr::Add()
{
    TF_Fy_Sr d(m_zt, QString(), 0, this);
    if (d.exec() != QDialog::Accepted) return;
    // The new name has the highest id when ids are handed out in rising order, so the last row is
    // the one just added.
    if (reload() && !dataSet()->IsEmpty()) dataSet()->Last();
}

void TF_Set_Fy_Sr::Change()
{
    tp::ClientDataSet& ds = *dataSet();
    if (!ds.Active() || ds.IsEmpty()) return;
    const QString name = ds.FieldByName(QStringLiteral("mc")).AsString();
    TF_Fy_Sr d(m_zt, name, ds.FieldByName(QStringLiteral("id")).AsInteger(), this);
    d.AdvEdit2->setText(name);
    d.AdvEdit1->setText(ds.FieldByName(QStringLiteral("bz")).AsString());
    if (d.exec() != QDialog::Accepted) return;
    // Taken before reload() replaces the rows. The limit covers a list that has become shorter:
    // from row 5 with 4 rows left the cursor goes to row 4.
    const int row = ds.RecNo();
    if (reload() && !ds.IsEmpty()) ds.setRecNo(qMin(row, ds.RecordCount()));
}

void TF_Set_Fy_Sr::Delete()
{
    tp::ClientDataSet& ds = *dataSet();
    if (!ds.Active() || ds.IsEmpty()) return;
    const QString name = ds.FieldByName(QStringLiteral("mc")).AsString();
    tp::ClientDataSet uses;
    // A failed count ends the deletion, so a name is not treated as unused merely because the
    // question went unanswered.
    if (!U_Public::Select_SQL(QStringLiteral("select count(*) as sl from Fy_Sr_jl where mc=") + U_Public::QuotedStr(name), uses))
        return;
    if (uses.FieldByName(QStringLiteral("sl")).AsInteger() > 0) {
        tp::Msg::Info(m_zt + QStringLiteral("已经在使用，不能删除！"));
        return;
    }
    if (!tp::Msg::Question(QStringLiteral("是否要删除该信息吗?"))) return;
    namespace S = tp::Statements::finance;
    // Any kind other than 收入 takes the expense statement. The row is found by its id, not by its
    // name.
    if (!U_Public::Exec_SQL(m_zt == QLatin1String("收入") ? S::incomeNameDelete : S::expenseNameDelete,
                            {ds.FieldByName(QStringLiteral("id")).AsInteger()}))
        return;
    // Reached after the server has deleted the row, so the grid follows without another query.
    ds.Delete();
}
