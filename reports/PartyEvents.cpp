/*
 * Lists document heads from a table whose name, columns and texts all come from the PartyEventSide
 * given at construction. The constructor builds the criterion box, grid and menu from it, runQuery
 * puts the same names into the statement, and viewDocument hands the current row's Dj_zt and id to
 * the side's view function. The grid therefore depends on the select returning its columns under
 * the names the side holds.
 */
#include "PartyEvents.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>

// The base is initialised before m_side, so side.setup is copied out before the move empties side.
TPartyEvents::TPartyEvents(PartyEventSide side, QWidget* parent) : TQueryForm(side.setup, parent), m_side(std::move(side))
{
    // The position in this box is used directly as Dj_zt in runQuery, so the entries must keep the
    // order all, 1, 2, 3.
    AdvComboBox1 = addComboCriterion("AdvComboBox1", QStringLiteral("事件类型："), m_side.events);
    connect(SpeedButton_View, &QPushButton::clicked, this, &TPartyEvents::viewDocument);
    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh1"), m_side.dataSet);
    CDS = dataSet(t);
    DBGridEh* g = grid(t);
    g->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                   {"sjlx", "事件类型", 70},
                   {"Date_Time", "发生日期", 130, FooterValueType::Count},
                   {m_side.partyName, m_side.partyTitle, 130},
                   {"Personnel_Name", "经办人", 70},
                   {m_side.due, m_side.dueTitle, 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {m_side.paid, m_side.paidTitle, 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"YH_je", "优惠金额", 80, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"YFK_JE", "预付款扣除", 80, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"qk", "欠款金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"Settlement", "付款方式", 70},
                   {"sm", "备注", 160}});
    g->setFrozenCols(2);
    // the grid menu: 设置显示列, separator, 查看单据, 导出, 打印
    QMenu* menu = gridMenu(t);
    auto* view = new QAction(QStringLiteral("查看单据"), menu);
    view->setObjectName(m_side.viewAction);
    connect(view, &QAction::triggered, this, &TPartyEvents::viewDocument);
    // Index 2 is the entry after the separator, so the new action lands in front of it; with fewer
    // entries value(2) is null and insertAction appends at the end.
    menu->insertAction(menu->actions().value(2), view);
    connect(g, &QAbstractItemView::doubleClicked, this, &TPartyEvents::viewDocument);
    finishSetup();
}

// The arrears are computed from the stored columns, not from the case expression shown as paid:
// due 1000, paid 600, discount 50 and prepayment 100 leave 250. A payment head with stored due and
// paid of 0 and 500 moved shows 500 as paid and still 0 as arrears.
void TPartyEvents::runQuery(int)
{
    const PartyEventSide& s = m_side;
    // a payment's row shows the money paid; its arrears stay those of its own columns (0), since
    // the documents it paid for already show theirs lowered
    const QString select =
        QStringLiteral("select id,Date_Time,%1,%2,W_Name,InvoiceNO,%3,case when Dj_zt=3 then %8 else %4 end as %4,YH_je,"
                       "yfk_je as YFK_JE,%3-%4-YH_je-yfk_je as qk,Personnel_Name,Settlement,bz,Dj_zt,sm,"
                       "case Dj_zt when 1 then '%5' when 2 then '%6' when 3 then '%7' else '' end as sjlx")
            .arg(s.partyId, s.partyName, s.due, s.paid, s.kindTexts.value(0), s.kindTexts.value(1), s.kindTexts.value(2), s.moneyPaid);
    // The constant condition lets each filter begin with "and", whichever of them are present.
    QString rest = QStringLiteral(" from %1 where 1=1").arg(s.table) + periodFilter(QStringLiteral("Date_Time")) + partyFilter(s.partyName);
    // Entry 0 stands for all kinds and adds no condition.
    if (AdvComboBox1->currentIndex() > 0) rest += QStringLiteral(" and Dj_zt=%1").arg(AdvComboBox1->currentIndex());
    // a chain's year of heads: newest first, a page at a time
    loadPages(0, select, rest, {{QStringLiteral("Date_Time"), QStringLiteral("id")}, true});
}

// Serves the toolbar button, the menu entry and the double click alike. A side must set its view
// function, whose default is null.
void TPartyEvents::viewDocument()
{
    if (!CDS->Active() || CDS->IsEmpty()) return;
    m_side.view(CDS->FieldByName(QStringLiteral("Dj_zt")).AsInteger(), CDS->FieldByName(QStringLiteral("id")).AsString());
}
