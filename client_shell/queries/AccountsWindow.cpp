/*
 * Builds one accounts window out of the side description it is given: four tabs over documents and
 * stock lines, two of them with a lower grid. Criteria boxes feed SQL text made by the statement
 * methods; runQuery sends it, moves to the first row and then has loadPartyDocuments or loadLines
 * refill the lower grid from that row. The commands act on the current row of the active tab, and
 * the document kind in Dj_zt (1, 2 or 3) decides what they may open, trace or delete.
 * TPaymentHistory is a modal dialog filled once from a ledger row, so load must run before exec.
 */
#include "AccountsWindow.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/documents/PaymentDialog.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"

#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDynamicPropertyChangeEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

using U_Public::QuotedStr;

namespace {

// Works from the argument and not from m_side, because its result goes to the base constructor,
// which runs before m_side is initialised.
TQueryForm::Setup setupOf(const tp::accounts::Side& s)
{
    TQueryForm::Setup q;
    q.form = s.windowForm;
    q.caption = s.windowCaption;
    q.criteria = TQueryForm::Dates | TQueryForm::Handler;
    // The supplier flag wins: partyMembers is looked at only for a customer side.
    q.party = s.supplier ? TQueryForm::PartyKind::Supplier
                         : (s.partyMembers ? TQueryForm::PartyKind::CustomerMember : TQueryForm::PartyKind::Customer);
    q.partyLabel = s.windowPartyLabel;
    q.partyEditName = s.partyEditName;
    q.partyHint = s.windowPartyHint;
    q.viewButton = true;
    return q;
}

// A button that takes no keyboard focus, so a click leaves the focus where it was, and that Enter
// in a dialog does not trigger.
QPushButton* plain(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The tests run from left to right, so a null or closed data set is never asked for its rows.
// Callers use this before FieldByName to be sure there is a current row to read.
bool empty(const tp::ClientDataSet* ds) { return !ds || !ds->Active() || ds->IsEmpty(); }

// Two decimals whatever the field holds, so 12.5 reads 12.50. For display only, since the value
// passes through a double.
QString fixed2(const tp::Field& f) { return QString::number(f.AsCurrency().toDouble(), 'f', 2); }

} // namespace

// The order of the steps matters: tabs are added in the order of TabIndex, because that enum is
// later used as the page number, and the grids must exist before menus, signals and columns are
// attached to them.
TAccountsWindow::TAccountsWindow(const tp::accounts::Side& side, QWidget* parent) : TQueryForm(setupOf(side), parent), m_side(side)
{
    const tp::accounts::Side& s = m_side;
    SpeedButton_Pay = toolButton("SpeedButton_Pay", s.payCaption, QStringLiteral("快捷键是：F2"));
    // the base's buttons, with this window's keys
    SpeedButton10->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F4"));
    SpeedButton_View->setToolTip(QStringLiteral("快捷键是：F5"));
    connect(SpeedButton_Pay, &QPushButton::clicked, this, &TAccountsWindow::pay);
    connect(SpeedButton_View, &QPushButton::clicked, this, &TAccountsWindow::viewDocument);

    // Entries 0 to 3 of dataSets belong to the four tabs in TabIndex order, 4 and 5 to the lower
    // grids of the party and ledger tabs. Reading through value() gives a default value when a
    // side's list is shorter.
    addTab(s.tabCaptions.value(0), QStringLiteral("DBGridEh1"), s.dataSets.value(0));
    addDetail(TabParties, QString(), s.partyDocumentsTitle, QStringLiteral("DBGridEh2"), s.dataSets.value(4));
    addTab(s.tabCaptions.value(1), QStringLiteral("DBGridEh3"), s.dataSets.value(1));
    addDetail(TabLedger, QStringLiteral("单据号码："), s.linesTitle, QStringLiteral("DBGridEh4"), s.dataSets.value(5));
    addTab(s.tabCaptions.value(2), QStringLiteral("DBGridEh5"), s.dataSets.value(2));
    addTab(s.tabCaptions.value(3), QStringLiteral("DBGridEh7"), s.dataSets.value(3));

    // the check boxes above the grids of the first two tabs
    auto strip = [this](int tab, QWidget* w) {
        // The cast relies on each page having a vertical box layout. Position 0 puts the strip
        // above the grid.
        auto* v = static_cast<QVBoxLayout*>(PageControl1->widget(tab)->layout());
        v->insertWidget(0, w);
    };
    auto* top = new QWidget(this);
    auto* th = new QHBoxLayout(top);
    th->setContentsMargins(0, 0, 0, 0);
    CheckBox1 = new QCheckBox(QStringLiteral("显示所有账务"), top);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(s.allPartiesCheck, top);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    auto* note = new QLabel(s.allNote, top);
    note->setObjectName(QStringLiteral("Label_Note"));
    note->setWordWrap(true);
    // wrapped as the width allows, without asking the window for the height its lines would take at
    // their natural height: a docked page then grew by that and scrolled the lower grid's footer out
    // of sight under the status bar
    QSizePolicy notePolicy = note->sizePolicy();
    notePolicy.setHeightForWidth(false);
    note->setSizePolicy(notePolicy);
    th->addWidget(CheckBox1);
    th->addWidget(CheckBox2);
    th->addWidget(note, 1);
    strip(TabParties, top);
    // toggled also fires when code changes the tick, which is how the showAll property starts a
    // query. Setting the state the box already has emits nothing and so runs nothing.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { BitBtn1->click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { BitBtn1->click(); });
    // Hidden and not left out: CheckBox2 is never null and runQuery reads it without a test.
    // CheckBox3 below does stay null on a side without it, so its readers test the pointer first.
    if (s.allPartiesCheck.isEmpty()) CheckBox2->hide();
    if (s.ledgerArrearsBox) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        CheckBox3 = new QCheckBox(QStringLiteral("显示所有欠款单据"), w);
        CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
        h->addWidget(CheckBox3);
        h->addWidget(new QLabel(s.arrearsNote, w), 1);
        strip(TabLedger, w);
        connect(CheckBox3, &QCheckBox::toggled, this, [this] { BitBtn1->click(); });
    }
    if (s.typeBox) buildTypeBox();

    // pop-ups
    QMenu* m0 = gridMenu(TabParties);
    // Disabled because a party row is a total over many documents; viewDocument returns at once on
    // this tab.
    m0->addAction(QStringLiteral("查看单据"), this, &TAccountsWindow::viewDocument)->setEnabled(false);
    m0->addAction(s.drillLedgerCaption, this, &TAccountsWindow::drillToLedger)->setObjectName(QStringLiteral("N_Ledger"));
    m0->addAction(s.drillPaymentsCaption, this, &TAccountsWindow::drillToPayments)->setObjectName(QStringLiteral("N_Payments"));
    QMenu* m1 = gridMenu(TabLedger);
    m1->addAction(QStringLiteral("查看单据"), this, &TAccountsWindow::viewDocument);
    // Kept in a member because loadLines switches it on and off for each ledger row, without
    // testing the pointer. It must therefore exist before any ledger query runs.
    m_historyAction = m1->addAction(s.historyCaption, this, &TAccountsWindow::showHistory);
    m_historyAction->setObjectName(QStringLiteral("N_History"));
    PopupMenu_Filter = m1->addMenu(QStringLiteral("单据过滤"));
    PopupMenu_Filter->setObjectName(QStringLiteral("PopupMenu_Filter"));
    // The numbers are the Dj_zt values that filterLedger compares with; 0 stands for no filter.
    PopupMenu_Filter->addAction(QStringLiteral("所有单据"), this, [this] { filterLedger(0); });
    PopupMenu_Filter->addAction(s.filterSale, this, [this] { filterLedger(1); });
    PopupMenu_Filter->addAction(s.filterReturn, this, [this] { filterLedger(2); });
    PopupMenu_Filter->addAction(s.filterPayment, this, [this] { filterLedger(3); });
    QMenu* m2 = gridMenu(TabPayments);
    m2->addAction(QStringLiteral("查看单据"), this, &TAccountsWindow::viewDocument);
    m2->addAction(s.deleteCaption, this, &TAccountsWindow::deletePayment)->setObjectName(QStringLiteral("N_Delete"));
    gridMenu(TabReconcile)->addAction(QStringLiteral("查看单据"), this, &TAccountsWindow::viewDocument);

    connect(grid(TabParties), &QAbstractItemView::clicked, this, &TAccountsWindow::loadPartyDocuments);
    connect(grid(TabParties), &QAbstractItemView::doubleClicked, this, &TAccountsWindow::drillToLedger);
    connect(grid(TabLedger), &QAbstractItemView::clicked, this, &TAccountsWindow::loadLines);
    for (int t : {TabLedger, TabPayments, TabReconcile})
        connect(grid(t), &QAbstractItemView::doubleClicked, this, &TAccountsWindow::viewDocument);
    // A double click on a line opens the whole document: viewDocument reads the id from the ledger
    // row above, not from the line.
    connect(detailGrid(TabLedger), &QAbstractItemView::doubleClicked, this, &TAccountsWindow::viewDocument);

    StatusBar1 = new QLabel(QStringLiteral("F2：%1    F3：导出    F4：打印    F5：查看单据    Esc：退出").arg(s.payCaption), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout()->addWidget(StatusBar1);

    bindKey(Qt::Key_F2, [this] { pay(); });
    bindKey(Qt::Key_F3, [this] { exportCurrent(); });
    bindKey(Qt::Key_F4, [this] { printCurrent(); });
    bindKey(Qt::Key_F5, [this] { viewDocument(); });

    grid(TabParties)->setColumns(s.partyColumns);
    detailGrid(TabParties)->setColumns(s.partyDocumentColumns);
    grid(TabLedger)->setColumns(s.ledgerColumns);
    detailGrid(TabLedger)->setColumns(s.lineColumns);
    grid(TabPayments)->setColumns(s.paymentColumns);
    grid(TabReconcile)->setColumns(s.reconcileColumns);
    // Columns are hidden by field name, so this follows the setColumns call that supplies them.
    for (const QString& f : s.reconcileHidden) grid(TabReconcile)->setColumnVisible(f, false);
    finishSetup();
}

// Adds the party-type criterion: a read-only box showing the choice, and a tree panel, hidden
// until asked for, where the choice is made. The choice takes effect only through typeConfirm,
// which stores it in SelectKHID.
void TAccountsWindow::buildTypeBox()
{
    auto* box = new QWidget(this);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("客户类型："), box));
    AdvEditBtn_lx = new QLineEdit(QStringLiteral("所有客户"), box);
    AdvEditBtn_lx->setObjectName(QStringLiteral("AdvEditBtn_lx"));
    AdvEditBtn_lx->setReadOnly(true);
    // Lets eventFilter see the Enter key of this box.
    AdvEditBtn_lx->installEventFilter(this);
    SpeedButton_lx = new QToolButton(box);
    SpeedButton_lx->setObjectName(QStringLiteral("SpeedButton_lx"));
    SpeedButton_lx->setText(QStringLiteral(">"));
    SpeedButton_lx->setFocusPolicy(Qt::NoFocus);
    h->addWidget(AdvEditBtn_lx);
    h->addWidget(SpeedButton_lx);
    addCriterion(box);

    Panel_lx = new QWidget(this);
    Panel_lx->setObjectName(QStringLiteral("Panel_lx"));
    RzTreeView_lx = new QTreeWidget(Panel_lx);
    RzTreeView_lx->setObjectName(QStringLiteral("RzTreeView_lx"));
    RzTreeView_lx->setHeaderHidden(true);
    SpeedButton_lxOk = plain(Panel_lx, "SpeedButton_lxOk", QStringLiteral("确定"));
    SpeedButton_lxCancel = plain(Panel_lx, "SpeedButton_lxCancel", QStringLiteral("取消"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(SpeedButton_lxOk);
    buttons->addWidget(SpeedButton_lxCancel);
    buttons->addStretch(1);
    auto* ph = new QHBoxLayout(Panel_lx);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->addWidget(RzTreeView_lx, 1);
    ph->addLayout(buttons);
    Panel_lx->setMaximumHeight(220);
    Panel_lx->hide();
    // Taking the index of the page control puts the panel directly above the tabs. The cast relies
    // on the window's own layout being a vertical box.
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(PageControl1), Panel_lx);
    CategoryTrees::copyTo(CategoryTrees::Kind::Customer, RzTreeView_lx);
    // Opens the first root only; the test covers a tree that was copied empty.
    if (RzTreeView_lx->topLevelItemCount() > 0) RzTreeView_lx->topLevelItem(0)->setExpanded(true);

    connect(SpeedButton_lx, &QToolButton::clicked, this, [this] {
        Panel_lx->show();
        RzTreeView_lx->setFocus();
    });
    connect(SpeedButton_lxOk, &QPushButton::clicked, this, &TAccountsWindow::typeConfirm);
    connect(RzTreeView_lx, &QTreeWidget::itemDoubleClicked, this, &TAccountsWindow::typeConfirm);
    // Cancelling just hides the panel. SelectKHID and the text in the box keep the last confirmed
    // choice, though the tree's current node may have moved.
    connect(SpeedButton_lxCancel, &QPushButton::clicked, Panel_lx, &QWidget::hide);
}

void TAccountsWindow::typeConfirm()
{
    QTreeWidgetItem* node = RzTreeView_lx->currentItem();
    if (!node) {
        SelectKHID.clear();
        return;
    }
    AdvEditBtn_lx->setText(node->text(0));
    // The node for all customers is recognised by its text and stored as an empty string, which
    // typeFilter turns into no condition. Any other node gives the code list for the SQL "in".
    SelectKHID = node->text(0) == QStringLiteral("所有客户") ? QString() : U_Public::CategoryFilter(node);
    Panel_lx->hide();
    // Comes after SelectKHID is set, because the statement reads it at the moment the query runs.
    BitBtn1->click();
    PartyEdit->setFocus();
}

// Gives a condition that starts with " and ", ready to follow a where clause, or an empty string.
// With SelectKHID holding '01','02' and the column b.x it returns " and b.x in ('01','02')". The
// codes go in as they are, so they must already be quoted.
QString TAccountsWindow::typeFilter(const QString& column) const
{
    if (!m_side.typeBox || SelectKHID.isEmpty()) return {};
    return QStringLiteral(" and %1 in (%2)").arg(column, SelectKHID);
}

// Setting an undeclared property on the window sends this event at once, so openers can fill in
// criteria without knowing the class.
bool TAccountsWindow::event(QEvent* e)
{
    if (e->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
        if (name == "khmc") PartyEdit->setText(property("khmc").toString());
        else if (name == "showAll") {
            // The tab is switched before the tick, since the tick starts the query. An opener that
            // wants one party must set khmc before showAll, or the name box is not yet filled when
            // that query runs.
            setCurrentTab(TabParties);
            CheckBox1->setChecked(property("showAll").toBool());
        }
    }
    // The base gets the event in every case, including the two properties handled above.
    return TQueryForm::event(e);
}

// Enter in the party-type box moves on to the party box. Returning true consumes the key, so
// nothing else reacts to it. On a side without the type box the pointer is null and matches no
// watched object.
bool TAccountsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEditBtn_lx && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PartyEdit->setFocus();
            return true;
        }
    }
    return TQueryForm::eventFilter(watched, event);
}

void TAccountsWindow::tabChanged(int tab)
{
    // Matches viewDocument, which has nothing to open on the per-party tab.
    if (SpeedButton_View) SpeedButton_View->setEnabled(tab != TabParties);
}

// ---- queries ----

QString TAccountsWindow::arrears(const QString& a) const
{
    // All placeholders are filled in one pass, so the alias can repeat. If any of the four columns
    // is null the whole expression is null in SQL, and the tests for >0 and <0 built on it both
    // fail, giving 0 for each.
    return QStringLiteral("(%1.%2-%1.%3-%1.YH_je-%1.yfk_je)").arg(a, m_side.due, m_side.paid);
}

QString TAccountsWindow::headColumns(const QString& a) const
{
    const tp::accounts::Side& s = m_side;
    const QString q = arrears(a);
    // Splits the arrears into two columns that are never negative. Due 100, paid 30, discount 5
    // and prepayment used 15 give 50, so qk is 50 and yf 0; a head with only 80 paid gives -80, so
    // qk is 0 and yf 80. The ledger and the lower party grid share this list, and
    // TPaymentHistory::load reads its captions by these names, so a column dropped here is missed
    // there too.
    QString cols = QStringLiteral("%1.id,%1.Date_Time,%1.%2,%1.%3,%1.W_Name,%1.InvoiceNO,%1.sm,%1.%4,%1.%5,%1.YH_je,%1.yfk_je,"
                                  "case when %6>0 then %6 else 0 end as qk,case when %6<0 then -%6 else 0 end as yf,"
                                  "%1.Personnel_Name,%1.Settlement,%1.bz,%1.Dj_zt,%1.%7")
                       .arg(a, s.headParty, s.headPartyName, s.due, s.paid, q, s.entryDate);
    // Only customer heads are asked for this column; the supplier statement does not name it.
    if (!s.supplier) cols += QStringLiteral(",%1.HK_Date_Time").arg(a);
    return cols;
}

QString TAccountsWindow::statement(int tab) const
{
    const tp::accounts::Side& s = m_side;
    // Only the per-party statement below uses this. It drops the period, and also the handler
    // condition when the side sets allIgnoresHandler.
    const bool all = CheckBox1->isChecked();
    // The inner join leaves out heads whose party is not in the party table. "where 1=1" lets
    // every condition after it begin with " and ", whichever of them are empty.
    const QString join = QStringLiteral(" from %1 a join %2 b on a.%3=b.%4 where 1=1").arg(s.head, s.partyTable, s.headParty, s.partyId);
    const QString name = partyFilter(QStringLiteral("a.") + s.headPartyName);
    const QString handler = handlerFilter(QStringLiteral("a.Personnel_Name"));
    const QString type = typeFilter(QStringLiteral("b.") + s.partyType);
    switch (tab) {
    // Totals are named by the first two letters of their column, so YS_je is summed as YS. The
    // balance je comes down to due - paid - discount, as the prepayment taken off in q is added
    // back: due 100, paid 30, discount 5, prepayment 15 gives q 50 and je 65. A second head with
    // just 80 paid gives -80, so the party's je is -15, while qk stays 50 and t_yf 80. The limit
    // is the largest signed 64-bit number, so it cuts off no rows.
    case TabParties: {
        // each head's arrears worked out once, not again in each of the sums that split it; the
        // limit keeps both planners from folding the inner select back into the sums
        return QStringLiteral("select a.%1,a.%2,sum(a.%3) as %4,sum(a.%5) as %6,sum(a.YH_je) as YH,sum(a.yfk_je) as yfk,"
                              "sum(case when a.q>0 then a.q else 0 end) as qk,sum(case when a.q<0 then -a.q else 0 end) as t_yf,"
                              "sum((case when a.q>0 then a.q else 0 end)-((case when a.q<0 then -a.q else 0 end)-a.yfk_je)) as je"
                              " from (select a.%1,a.%2,a.%3,a.%5,a.YH_je,a.yfk_je,%7 as q")
                   .arg(s.headParty, s.headPartyName, s.due, s.due.left(2), s.paid, s.paid.left(2), arrears(QStringLiteral("a"))) +
               join + name + (all ? QString() : periodFilter(QStringLiteral("a.Date_Time"))) +
               ((all && s.allIgnoresHandler) ? QString() : handler) + type +
               QStringLiteral(" limit 9223372036854775807) a group by a.%1,a.%2 order by a.%1").arg(s.headParty, s.headPartyName);
    }
    case TabLedger: {
        QString sql = QStringLiteral("select ") + headColumns(QStringLiteral("a")) + join + name + handler;
        // The tick replaces the period, so old unpaid documents show whatever the dates say.
        // Remainders up to 0.00005 count as settled, while 0.0001 is still listed. Name, handler
        // and type conditions hold either way.
        if (CheckBox3 && CheckBox3->isChecked()) sql += QStringLiteral(" and ") + arrears(QStringLiteral("a")) + QStringLiteral(">0.00005");
        else sql += periodFilter(QStringLiteral("a.Date_Time"));
        return sql + type + QStringLiteral(" order by a.Date_Time desc,a.id desc");
    }
    // Reads the same head table with no condition on Dj_zt, so rows other than payments can
    // appear. That is why deletePayment checks the kind of the row.
    case TabPayments:
        return QStringLiteral("select a.*") + join + periodFilter(QStringLiteral("a.Date_Time")) + name + handler + type +
               QStringLiteral(" order by a.Date_Time desc,a.id desc");
    case TabReconcile: {
        // With dj 10, sl 3 and dzl 0.9 the amount is 27 when the side sets linesDiscount,
        // otherwise 30. The sign of sl is kept here, unlike in linesStatement.
        const QString amount = s.linesDiscount ? QStringLiteral("a.dj*a.sl*a.dzl") : QStringLiteral("a.dj*a.sl");
        QString sql = QStringLiteral("select a.Auto_ID,a.id,a.zt as Zt,a.ztsm as Ztsm,a.P_ID,c.P_Name,a.T_P_Unit,a.dzl,a.dj as Dj,a.sl,") + amount +
                      QStringLiteral(" as zje,a.Date_Time,a.U_Name,a.W_Name,a.DW_Name,a.jrrq,a.Personnel_Name,a.Compare_ZW,a.ch,a.ys,a.pz,a.DW_ID"
                                     " from StockChange a join PartBasic c on a.P_ID=c.P_ID");
        // The type condition names alias b, so the party table is joined exactly when a side has
        // the type box; typeFilter returns nothing without it. The left join keeps lines whose
        // party is unknown as long as no type is chosen.
        if (s.typeBox) sql += QStringLiteral(" left join %1 b on a.DW_ID=b.%2").arg(s.partyTable, s.partyId);
        return sql + QStringLiteral(" where a.zt in (%1,%2)").arg(s.saleKind).arg(s.returnKind) + periodFilter(QStringLiteral("a.Date_Time")) +
               partyFilter(QStringLiteral("a.DW_Name")) + handler + type + QStringLiteral(" order by a.Date_Time desc,a.Auto_ID desc");
    }
    default: return {};
    }
}

QString TAccountsWindow::partyDocumentsStatement(const QString& party) const
{
    // Picks by party id, so the name box plays no part, and neither handler nor type is applied;
    // the period follows CheckBox1 as in the list above. The quoted id is appended after arg(), so
    // a percent sign in it cannot be taken for a placeholder.
    return QStringLiteral("select ") + headColumns(QStringLiteral("a")) + QStringLiteral(" from %1 a where a.%2=").arg(m_side.head, m_side.headParty) +
           QuotedStr(party) + (CheckBox1->isChecked() ? QString() : periodFilter(QStringLiteral("a.Date_Time"))) +
           QStringLiteral(" order by a.Date_Time desc,a.id desc");
}

QString TAccountsWindow::linesStatement(const QString& id) const
{
    const tp::accounts::Side& s = m_side;
    // exchanges keep the sign of the quantity: the returned units show negative
    const QString qty = s.exchangePrefix.isEmpty()
                            ? QStringLiteral("abs(a.sl)")
                            : QStringLiteral("case when substr(a.id,1,%1)=%2 then a.sl else abs(a.sl) end")
                                  .arg(s.exchangePrefix.size())
                                  .arg(QuotedStr(s.exchangePrefix));
    const QString amount = QStringLiteral("a.dj*") + qty + (s.linesDiscount ? QStringLiteral("*a.dzl") : QString());
    // The unit falls back to the part's own P_Unit when the line has none, be it null or empty.
    // Lines whose part is not in PartBasic drop out through the inner join.
    return QStringLiteral("select a.Auto_ID,a.id,a.zt as Zt,a.ztsm as Ztsm,a.P_ID,b.P_Name,b.P_Unit,"
                          "case when a.T_P_Unit is null or a.T_P_Unit='' then b.P_Unit else a.T_P_Unit end as T_P_Unit,a.dj as Dj,") +
           qty + QStringLiteral(" as sl,") + amount +
           QStringLiteral(" as zje,a.dzl,a.Date_Time,a.U_Name,a.W_Name,a.DW_Name,a.Personnel_Name,a.Compare_ZW,a.ch,a.ys,a.pz"
                          " from StockChange a join PartBasic b on a.P_ID=b.P_ID where a.id=") +
           QuotedStr(id) + QStringLiteral(" order by a.Auto_ID");
}

// Runs the tab's statement with the criteria as they stand, then refreshes what hangs on its first
// row. The filter must be settled before First, and First must come before the lower grid is
// loaded, or that grid would describe another row.
void TAccountsWindow::runQuery(int tab)
{
    tp::ClientDataSet* ds = dataSet(tab);
    if (!ds) return;
    if (tab == TabLedger) ds->setFiltered(false); // "单据过滤" starts from all documents
    // On failure the method stops here, leaving the lower grid and the per-party filter as they
    // were.
    if (!U_Public::Select_SQL(statement(tab), *ds)) return;
    if (tab == TabParties) {
        // filtered first, so the lower grid shows a party the list still shows
        if (CheckBox2->isChecked() && !m_side.allPartiesCheck.isEmpty()) {
            // Works on the rows already fetched. Parties with a balance of exactly zero or below
            // are hidden, so one in credit does not show.
            ds->setFilter([](const tp::RecordRef& r) { return r.FieldByName(QStringLiteral("je")).AsCurrency() > tp::Currency(); });
            ds->setFiltered(true);
        } else {
            ds->setFiltered(false);
        }
    }
    if (!ds->IsEmpty()) ds->First();
    // Called for an empty result too, since both loaders then clear the lower grid.
    if (tab == TabParties) loadPartyDocuments();
    else if (tab == TabLedger) loadLines();
}

// Fills the lower grid and its heading from the current party row. It runs after each query of the
// tab and on each click in the grid.
void TAccountsWindow::loadPartyDocuments()
{
    const tp::accounts::Side& s = m_side;
    tp::ClientDataSet* ds = dataSet(TabParties);
    tp::ClientDataSet* mx = detailDataSet(TabParties);
    if (empty(ds)) {
        // Without this the documents of the previous party would stay on view under an empty list.
        mx->Close();
        detailNumber(TabParties)->clear();
        return;
    }
    // The heading takes its period from the same box that partyDocumentsStatement reads, so text
    // and rows agree.
    const bool all = CheckBox1->isChecked();
    const QString when = all ? QStringLiteral("  查询时间：所有时间")
                             : QStringLiteral("  查询时间：") + U_Public::DateToStr(DateTimePicker1->date()) + QStringLiteral("至") +
                                   U_Public::DateToStr(DateTimePicker2->date());
    detailNumber(TabParties)->setText(ds->FieldByName(s.headPartyName).AsString() + when);
    const QString sql = partyDocumentsStatement(ds->FieldByName(s.headParty).AsString());
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *mx) && !mx->IsEmpty()) mx->First();
}

// Fills the lower grid with the lines of the current ledger row and sets whether its history can
// be opened. Queries, clicks and the document filter all end here.
void TAccountsWindow::loadLines()
{
    tp::ClientDataSet* ds = dataSet(TabLedger);
    tp::ClientDataSet* mx = detailDataSet(TabLedger);
    const bool none = empty(ds);
    // Set before the early returns so that it is right for an empty list and for payments too. The
    // test for no row comes first, as there would be no Dj_zt to read.
    m_historyAction->setEnabled(!none && (m_side.historyOnPayments || ds->FieldByName(QStringLiteral("Dj_zt")).AsInteger() != 3));
    if (none) {
        mx->Close();
        detailNumber(TabLedger)->clear();
        return;
    }
    const QString id = ds->FieldByName(QStringLiteral("id")).AsString();
    detailNumber(TabLedger)->setText(id);
    if (ds->FieldByName(QStringLiteral("Dj_zt")).AsInteger() == 3) {
        mx->Close(); // a payment has no lines
        return;
    }
    const QString sql = linesStatement(id);
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *mx) && !mx->IsEmpty()) mx->First();
}

// Narrows the ledger on the client without a new query. runQuery removes the filter again, so it
// lasts until the next query of this tab.
void TAccountsWindow::filterLedger(int djZt)
{
    tp::ClientDataSet* ds = dataSet(TabLedger);
    if (!ds->Active()) return;
    if (djZt == 0) {
        ds->setFiltered(false);
    } else {
        // The kind is captured by value because the data set keeps the filter after this method
        // has returned.
        ds->setFilter([djZt](const tp::RecordRef& r) { return r.FieldByName(QStringLiteral("Dj_zt")).AsInteger() == djZt; });
        ds->setFiltered(true);
    }
    // The row that was current may now be hidden, so the first visible one is taken and its lines
    // loaded; with none left, loadLines clears the lower grid.
    if (!ds->IsEmpty()) ds->First();
    loadLines();
}

// ---- commands ----

QString TAccountsWindow::currentParty() const
{
    const int tab = currentTab();
    const tp::ClientDataSet* ds = dataSet(tab);
    if (empty(ds)) return {};
    // Stock lines carry the party in DW_ID, the other three tabs in the side's headParty column.
    // With no row the result is an empty string, and pay then opens its dialog with no party
    // chosen.
    return ds->FieldByName(tab == TabReconcile ? QStringLiteral("DW_ID") : m_side.headParty).AsString();
}

void TAccountsWindow::pay()
{
    // The right is checked before the dialog is built, so a refused user causes no further work.
    if (!U_Public::CheckRight(m_side.payRight)) return;
    // Declared outside the block so that the dialog outlives it, while the busy cursor ends before
    // exec hands control to the user.
    std::unique_ptr<TPaymentDialog> dlg;
    {
        tp::BusyCursor busy;
        dlg.reset(makePaymentDialog());
        const QString party = currentParty();
        if (!party.isEmpty()) dlg->selectParty(party);
    }
    // Only an accepted payment changes the figures, so a cancelled dialog leaves lists and current
    // row alone.
    if (dlg->exec() == QDialog::Accepted) Query();
}

// Opens the document behind the current row through the side's view function, which may be unset.
// It expects kind 1, 2 or 3 and the document id.
void TAccountsWindow::viewDocument()
{
    if (!m_side.view) return;
    const int tab = currentTab();
    if (tab == TabParties) return;
    const tp::ClientDataSet* ds = dataSet(tab == TabReconcile ? TabReconcile : (tab == TabPayments ? TabPayments : TabLedger));
    if (empty(ds)) return;
    const QString id = ds->FieldByName(QStringLiteral("id")).AsString();
    // Stock lines have their own kind numbers in Zt, so saleKind is turned into 1 and returnKind
    // into 2. Other values open nothing.
    if (tab == TabReconcile) {
        const int zt = ds->FieldByName(QStringLiteral("Zt")).AsInteger();
        if (zt == m_side.saleKind) m_side.view(1, id);
        else if (zt == m_side.returnKind) m_side.view(2, id);
        return;
    }
    const int kind = ds->FieldByName(QStringLiteral("Dj_zt")).AsInteger();
    // Heads already carry the kind view expects; any other number is ignored.
    if (kind >= 1 && kind <= 3) m_side.view(kind, id);
}

// Shows the ledger of the current party by writing its name into the search box and querying
// again. The name has to be in the box before Query; dates, handler and type stay as set.
void TAccountsWindow::drillToLedger()
{
    const tp::ClientDataSet* ds = dataSet(TabParties);
    if (empty(ds)) return;
    PartyEdit->setText(ds->FieldByName(m_side.headPartyName).AsString());
    setCurrentTab(TabLedger);
    Query();
}

// Same path as drillToLedger, ending on the payments tab.
void TAccountsWindow::drillToPayments()
{
    const tp::ClientDataSet* ds = dataSet(TabParties);
    if (empty(ds)) return;
    PartyEdit->setText(ds->FieldByName(m_side.headPartyName).AsString());
    setCurrentTab(TabPayments);
    Query();
}

void TAccountsWindow::showHistory()
{
    const tp::ClientDataSet* ds = dataSet(TabLedger);
    if (empty(ds)) return;
    // Repeats the rule loadLines applies to the menu item, because this slot is public and can be
    // called without the menu.
    if (!m_side.historyOnPayments && ds->FieldByName(QStringLiteral("Dj_zt")).AsInteger() == 3) return;
    std::unique_ptr<TPaymentHistory> h;
    {
        tp::BusyCursor busy;
        h.reset(makeHistory());
        // The dialog copies what it needs from the current row here, so it keeps no hold on the
        // ledger data set while it is open.
        h->load(*ds);
    }
    h->exec();
}

// The caller owns the result: showHistory deletes it when done, although it also has this window
// as parent. A side's form can override this to supply its own dialog.
TPaymentHistory* TAccountsWindow::makeHistory() { return new TPaymentHistory(m_side, this); }

// Refuses what may not be deleted, asks, then has the server delete the payment. Both refusals
// come before the question, so the user is not asked in vain.
void TAccountsWindow::deletePayment()
{
    tp::ClientDataSet* ds = dataSet(TabPayments);
    if (empty(ds)) return;
    if (ds->FieldByName(QStringLiteral("Dj_zt")).AsInteger() != 3) {
        tp::Msg::Info(m_side.deleteNotPayment);
        return;
    }
    // Opening entries are told from ordinary payments only by this text in sm.
    if (ds->FieldByName(QStringLiteral("sm")).AsString() == QStringLiteral("期初建账")) {
        tp::Msg::Info(QStringLiteral("期初建账的单据不能删除！"));
        return;
    }
    if (!tp::Msg::Question(m_side.deleteQuestion)) return;
    // Read before the row is removed, as the current row is another one afterwards.
    const QString id = ds->FieldByName(QStringLiteral("id")).AsString();
    const bool ok = U_Public::ServerCall(m_side.deletePayment, id, U_Public::U_Name);
    // The row goes only after the server reports success; after a failure the list still shows the
    // payment.
    if (ok) ds->Delete(); // gone from the list without a new query
}

// ---- payment history ----

TPaymentHistory::TPaymentHistory(const tp::accounts::Side& side, QWidget* parent) : QDialog(parent), m_side(side)
{
    setObjectName(side.procedureForm);
    setWindowTitle(side.procedureCaption);
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label_Party = label("Label_Party");
    Label_Date = label("Label_Date");
    Label_Id = label("Label_Id");
    Label_Bz = label("Label_Bz");
    Label_Handler = label("Label_Handler");
    Label_Due = label("Label_Due");
    Label_Paid = label("Label_Paid");
    Label_Discount = label("Label_Discount");
    Label_Arrears = label("Label_Arrears");
    Label_Used = label("Label_Used");
    // Holds the label pointers as they are now, so all ten labels must be created above it.
    const QList<std::pair<QString, QLabel*>> rows = {
        {side.supplier ? QStringLiteral("供货商名称：") : QStringLiteral("客户名称："), Label_Party},
        {QStringLiteral("单据日期："), Label_Date},
        {QStringLiteral("单据号："), Label_Id},
        {QStringLiteral("备注："), Label_Bz},
        {QStringLiteral("经办人："), Label_Handler},
        {side.dueLabel, Label_Due},
        {side.paidLabel, Label_Paid},
        {QStringLiteral("优惠金额："), Label_Discount},
        {QStringLiteral("欠款金额："), Label_Arrears},
        {QStringLiteral("预付款扣除："), Label_Used}};
    // Two pairs to a row, each a caption and its value. Entry 5, the due amount, lands in row 2
    // with its caption in column 2 and its value in column 3.
    for (int i = 0; i < rows.size(); ++i) {
        g->addWidget(new QLabel(rows[i].first, this), i / 2, (i % 2) * 2);
        g->addWidget(rows[i].second, i / 2, (i % 2) * 2 + 1);
    }
    v->addLayout(g);
    if (!side.procedureListTitle.isEmpty()) v->addWidget(new QLabel(side.procedureListTitle, this));
    CDS_Fk = new tp::ClientDataSet(QStringLiteral("CDS_Fk"), this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataSet(CDS_Fk);
    const QString what = side.supplier ? QStringLiteral("付款") : QStringLiteral("收款");
    DBGridEh1->addColumn(QStringLiteral("Fk_ID"), what + QStringLiteral("单号"), 120);
    DBGridEh1->addColumn(QStringLiteral("Date_Time"), what + QStringLiteral("日期"), 130);
    DBGridEh1->addColumn(QStringLiteral("Fk_je"), what + QStringLiteral("金额"), 90);
    // The discount column has a different name on each side. Grid, footer and the select in load
    // all take it from allocYh, so they stay in step.
    DBGridEh1->addColumn(side.allocYh, QStringLiteral("优惠金额"), 90);
    DBGridEh1->addColumn(QStringLiteral("Settlement"), QStringLiteral("付款方式"), 90);
    DBGridEh1->setFooter(QStringLiteral("Fk_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    DBGridEh1->setFooter(QStringLiteral("Fk_je"), FooterValueType::Sum);
    DBGridEh1->setFooter(side.allocYh, FooterValueType::Sum);
    DBGridEh1->setColumnKind(QStringList{QStringLiteral("Fk_je"), side.allocYh}, ColumnKind::Money);
    v->addWidget(DBGridEh1, 1);
    auto* b = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("查看单据"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Buttons in a dialog react to Enter by default; this turns it off for both.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    b->addStretch(1);
    b->addWidget(BitBtn1);
    b->addWidget(BitBtn2);
    v->addLayout(b);
    connect(BitBtn1, &QPushButton::clicked, this, &TPaymentHistory::viewDocument);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TPaymentHistory::viewDocument);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);
}

// The row must come from a statement built with headColumns and must have a current record,
// because every field is read by name without a check.
void TPaymentHistory::load(const tp::ClientDataSet& row)
{
    auto f = [&row](const QString& n) { return row.FieldByName(n); };
    Label_Party->setText(f(m_side.headPartyName).AsString());
    Label_Date->setText(f(QStringLiteral("Date_Time")).AsString());
    const QString id = f(QStringLiteral("id")).AsString();
    Label_Id->setText(id);
    Label_Bz->setText(f(QStringLiteral("bz")).AsString());
    Label_Handler->setText(f(QStringLiteral("Personnel_Name")).AsString());
    Label_Due->setText(fixed2(f(m_side.due)));
    Label_Paid->setText(fixed2(f(m_side.paid)));
    Label_Discount->setText(fixed2(f(QStringLiteral("YH_je"))));
    Label_Arrears->setText(fixed2(f(QStringLiteral("qk"))));
    Label_Used->setText(fixed2(f(QStringLiteral("yfk_je"))));
    // FkTo_ID is the document being paid and Fk_ID the one that paid it. zt is not shown in the
    // grid, but viewDocument needs it to know the kind of the paying document.
    const QString sql = QStringLiteral("select Fk_ID,Date_Time,Fk_je,%1,Settlement,zt from %2 where FkTo_ID=").arg(m_side.allocYh, m_side.alloc) +
                        QuotedStr(id) + QStringLiteral(" order by Date_Time,Fk_ID");
    if (U_Public::Select_SQL(sql, *CDS_Fk) && !CDS_Fk->IsEmpty()) CDS_Fk->First();
}

// Opens the paying document of the selected row, not the one whose history is shown. An empty
// list, an unset view function or a kind outside 1 to 3 does nothing.
void TPaymentHistory::viewDocument()
{
    if (empty(CDS_Fk) || !m_side.view) return;
    const int kind = CDS_Fk->FieldByName(QStringLiteral("zt")).AsInteger();
    if (kind >= 1 && kind <= 3) m_side.view(kind, CDS_Fk->FieldByName(QStringLiteral("Fk_ID")).AsString());
}
