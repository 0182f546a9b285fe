/*
 * Fills the tabs by running the SQL a subclass builds and acts on whichever row is current. The
 * constructor wires grids, menus and keys to shared slots; runQuery loads one tab's data set, and
 * for the documents tab showLines then loads the lines below it. Drill-downs write a search text,
 * switch to the lines tab and query again. Reverse posting and deletion check the right, then the
 * row, ask the user, send one request through sendRequest and query anew, so the grids show the
 * server's state. The mode in m_thzt decides whether a double click views or chooses.
 */
#include "DocumentQuery.h"

#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/F_Delete_dj.h"
#include "client_shell/F_wx_fjz.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

TDocumentQuery::TDocumentQuery(const tp::query::DocumentQuerySide& side, QWidget* parent)
    : TQueryForm(side.setup, parent), m_side(side)
{
    SpeedButton_Fjz = toolButton("SpeedButton_Fjz", QStringLiteral("反结账"));
    SpeedButton_Delete = toolButton("SpeedButton_Delete", QStringLiteral("删除单据"));
    SpeedButton_Select = toolButton("SpeedButton_Select", QStringLiteral("选中"));
    SpeedButton_Select->hide();
    connect(SpeedButton_View, &QPushButton::clicked, this, &TDocumentQuery::viewDocument);
    connect(SpeedButton_Fjz, &QPushButton::clicked, this, &TDocumentQuery::reversePosting);
    connect(SpeedButton_Delete, &QPushButton::clicked, this, &TDocumentQuery::deleteDocument);
    connect(SpeedButton_Select, &QPushButton::clicked, this, &TDocumentQuery::choose);

    const QStringList& names = side.dataSets;
    // Tabs are addressed by TabIndex everywhere else, so the order of these addTab calls must
    // match that enum. The data set names run one ahead after the first tab, because name 1
    // belongs to the detail grid: goods is tab 1 but name 2. A list that is too short yields empty
    // strings through value() instead of failing.
    addTab(side.tabCaptions.value(0), QStringLiteral("DBGridEh1"), names.value(0));
    addDetail(TabDocuments, QStringLiteral("单据号码："), QStringLiteral("该单据商品明细"), QStringLiteral("DBGridEh2"), names.value(1));
    addTab(side.tabCaptions.value(1), QStringLiteral("DBGridEh3"), names.value(2));
    addTab(side.tabCaptions.value(2), QStringLiteral("DBGridEh4"), names.value(3));
    addTab(side.tabCaptions.value(3), QStringLiteral("DBGridEh5"), names.value(4));
    tp::ClientDataSet* categories = dataSet(TabCategories);
    categories->addFieldDef(QStringLiteral("splx"), tp::FieldType::String, 50);
    const tp::FieldType amount = side.categoryAmountsMoney ? tp::FieldType::Currency : tp::FieldType::Float;
    // The ending of a field's name picks its type: "zsl" ends in "sl" and becomes Float, "zje"
    // does not and takes the amount type. A side's quantity fields must therefore end in
    // lower-case "sl", or they would be typed as amounts.
    for (const QString& f : {side.saleQty, side.saleAmount, side.returnQty, side.returnAmount, QStringLiteral("zsl"), QStringLiteral("zje")})
        categories->addFieldDef(f, f.endsWith(QLatin1String("sl")) ? tp::FieldType::Float : amount);

    grid(TabDocuments)->setColumns(side.documentColumns);
    detailGrid(TabDocuments)->setColumns(side.detailColumns);
    grid(TabGoods)->setColumns(side.goodsColumns);
    grid(TabLines)->setColumns(side.lineColumns);
    grid(TabCategories)->setColumns(side.categoryColumns);

    QMenu* m = gridMenu(TabDocuments);
    m->addAction(QStringLiteral("查看单据"), this, &TDocumentQuery::viewDocument);
    m->addAction(QStringLiteral("反 结 账"), this, &TDocumentQuery::reversePosting);
    m->addAction(QStringLiteral("查看本单明细"), this, &TDocumentQuery::documentLines);
    if (side.viewOnEveryTab) gridMenu(TabGoods)->addAction(QStringLiteral("查看单据"), this, &TDocumentQuery::viewDocument);
    gridMenu(TabGoods)->addAction(QStringLiteral("查看该商品明细"), this, &TDocumentQuery::goodsLines);
    gridMenu(TabLines)->addAction(QStringLiteral("查看单据"), this, &TDocumentQuery::viewDocument);
    if (side.viewOnEveryTab) gridMenu(TabCategories)->addAction(QStringLiteral("查看单据"), this, &TDocumentQuery::viewDocument);

    connect(grid(TabDocuments), &QAbstractItemView::clicked, this, &TDocumentQuery::showLines);
    connect(grid(TabDocuments), &QAbstractItemView::doubleClicked, this, [this] {
        // The mode is read at the click, not when connecting, so setChooser can be called after
        // construction and still change what a double click does.
        if (m_thzt == 1) choose();
        else viewDocument();
    });
    connect(grid(TabGoods), &QAbstractItemView::doubleClicked, this, &TDocumentQuery::goodsLines);
    connect(grid(TabLines), &QAbstractItemView::doubleClicked, this, [this] {
        tp::ClientDataSet& lines = *dataSet(TabLines);
        // Already on the lines tab, this narrows the list to the goods of the clicked line by
        // searching for its P_ID.
        if (lines.Active() && !lines.IsEmpty()) drillToLines(lines.FieldByName(QStringLiteral("P_ID")).AsString());
    });
    // a double click on the category summary has no row of a line to follow: it does nothing

    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });
    bindKey(Qt::Key_F4, [this] { viewDocument(); });
    finishSetup();
}

void TDocumentQuery::setChooser()
{
    // Beyond the buttons changed below, this value redirects the double click to choose() and
    // makes deleteDocument() return early, so hiding the button is not the only bar to deletion.
    m_thzt = 1;
    for (int t : {TabGoods, TabLines, TabCategories}) setTabShown(t, false);
    setCurrentTab(TabDocuments);
    SpeedButton_Delete->hide();
    SpeedButton_Select->show();
}

void TDocumentQuery::tabChanged(int tab)
{
    // The splx criterion is disabled for the documents tab and enabled for the other three.
    const bool onDocuments = tab == TabDocuments;
    AdvEditBtn_splx->setEnabled(!onDocuments);
    SpeedButton3->setEnabled(!onDocuments);
    // Without commandsFollowTab both buttons stay enabled on every tab; their slots test the
    // current tab themselves and do nothing elsewhere.
    if (!m_side.commandsFollowTab) return;
    SpeedButton_Fjz->setEnabled(onDocuments);
    SpeedButton_Delete->setEnabled(onDocuments);
}

void TDocumentQuery::runQuery(int tab)
{
    const QString sql = tabStatement(tab);
    if (tab == TabCategories) {
        // The raw rows go into a local set, since their columns (splx, zt, sl, je) differ from
        // those the category grid shows. When the select fails, the return comes before Fold and
        // the summary shown so far is left alone.
        tp::ClientDataSet sums;
        if (!U_Public::Select_SQL(sql, sums)) return;
        Fold(sums, *dataSet(TabCategories),
             {QStringLiteral("splx"), QStringLiteral("zt"), QStringLiteral("sl"), QStringLiteral("je"), m_side.saleKind, m_side.returnKind,
              QStringLiteral("splx"), m_side.saleQty, m_side.saleAmount, m_side.returnQty, m_side.returnAmount, QStringLiteral("zsl"),
              QStringLiteral("zje")});
        return;
    }
    tp::ClientDataSet* ds = dataSet(tab);
    if (!ds) return;
    if (U_Public::Select_SQL(sql, *ds) && !ds->IsEmpty()) ds->First();
    // Called whether the select succeeded, failed or found nothing, so that the lines below follow
    // the documents grid; with no documents it clears them.
    if (tab == TabDocuments) showLines();
}

void TDocumentQuery::showLines()
{
    tp::ClientDataSet& lines = *detailDataSet(TabDocuments);
    // With no current document the number and the old lines must go, or they would seem to belong
    // to a document no longer listed. EmptyDataSet is kept to an active set.
    if (!documents().Active() || documents().IsEmpty()) {
        detailNumber(TabDocuments)->clear();
        if (lines.Active()) lines.EmptyDataSet();
        return;
    }
    const QString id = documents().FieldByName(QStringLiteral("id")).AsString();
    detailNumber(TabDocuments)->setText(id);
    tp::BusyCursor busy;
    U_Public::Select_SQL(linesStatement(id), lines);
}

// ---- drill-downs ----

void TDocumentQuery::drillToLines(const QString& text)
{
    // The text has to be in place before Query(), because tabStatement builds its SQL from the
    // criteria as they stand. It stays in the edit afterwards and so also limits later queries
    // that use it.
    AdvEdit_cx->setText(text);
    setCurrentTab(TabLines);
    Query();
}

void TDocumentQuery::documentLines()
{
    if (documents().Active() && !documents().IsEmpty()) drillToLines(documents().FieldByName(QStringLiteral("id")).AsString());
}

void TDocumentQuery::goodsLines()
{
    const tp::ClientDataSet& goods = *dataSet(TabGoods);
    if (goods.Active() && !goods.IsEmpty()) drillToLines(goods.FieldByName(QStringLiteral("P_ID")).AsString());
}

// ---- view, reverse posting, deletion, choice ----

void TDocumentQuery::viewDocument()
{
    // Kind 0 means nothing to print. A document row holds Dj_zt, which is translated: with the
    // default kinds, 1 gives 4 and 2 gives 5, any other value 0. A line row holds the kind itself
    // in zt. The goods and category tabs leave it at 0, which matches neither default kind.
    int kind = 0;
    QString id;
    if (currentTab() == TabDocuments) {
        if (!documents().Active() || documents().IsEmpty()) return;
        id = documents().FieldByName(QStringLiteral("id")).AsString();
        const int dj = documents().FieldByName(QStringLiteral("Dj_zt")).AsInteger();
        kind = dj == 1 ? m_side.saleKind : dj == 2 ? m_side.returnKind : 0;
    } else if (currentTab() == TabLines) {
        const tp::ClientDataSet& lines = *dataSet(TabLines);
        if (!lines.Active() || lines.IsEmpty()) return;
        id = lines.FieldByName(QStringLiteral("id")).AsString();
        kind = lines.FieldByName(QStringLiteral("zt")).AsInteger();
    }
    if (kind == m_side.saleKind || kind == m_side.returnKind) U_Print::Print_ByKind(kind, id);
}

bool TDocumentQuery::sendRequest(bool deletion, const QString& bz)
{
    // Reversal and deletion send the same packet, filled from the current document row; only the
    // server method and the text in bz differ. The row must not move between the user's
    // confirmation and this call.
    const tp::ClientDataSet& d = documents();
    tp::ClientDataSet request;
    tp::doc::buildReverseRequest(request, d.FieldByName(QStringLiteral("id")).AsString(), d.FieldByName(QStringLiteral("Dj_zt")).AsInteger(),
                                 d.FieldByName(QStringLiteral("W_Name")).AsString(), d.FieldByName(m_side.amountField).AsCurrency(), bz);
    return U_Public::ServerCall(deletion ? m_side.remove : m_side.reverse, request.Data());
}

void TDocumentQuery::reversePosting()
{
    if (!U_Public::CheckRight(m_side.reverseRight)) return;
    if (currentTab() != TabDocuments || !documents().Active() || documents().IsEmpty()) return;
    TF_wx_fjz prompt(this);
    prompt.Label3->setText(documents().FieldByName(QStringLiteral("id")).AsString());
    prompt.Label5->setText(documents().FieldByName(QStringLiteral("Date_Time")).AsString());
    prompt.Label6->setText(m_side.partyCaption);
    prompt.Label7->setText(documents().FieldByName(m_side.partyField).AsString());
    // The modal prompt keeps the user from selecting another row meanwhile, so sendRequest reads
    // the document that was shown here.
    if (prompt.exec() != QDialog::Accepted) return;
    if (!sendRequest(false, tp::doc::ReversePostingText)) return;
    tp::Msg::Info(QStringLiteral("反结账单据完成，删除记录可以在临时单据查询中查找！"));
    Query();
}

void TDocumentQuery::deleteDocument()
{
    if (!U_Public::CheckRight(m_side.deleteRight)) return;
    if (currentTab() != TabDocuments || m_thzt == 1 || !documents().Active() || documents().IsEmpty()) return;
    const QString id = documents().FieldByName(QStringLiteral("id")).AsString();
    // The empty test is needed because every string starts with the empty string: without it, a
    // side that has no till prefix would refuse all deletions.
    if (!m_side.tillPrefix.isEmpty() && id.startsWith(m_side.tillPrefix)) {
        tp::Msg::Info(QStringLiteral("前台单据不能删除，请在前台端直接退货！"));
        return;
    }
    TF_Delete_dj dlg(this);
    dlg.Label2->setText(id);
    dlg.Label4->setText(documents().FieldByName(m_side.partyField).AsString());
    dlg.Label6->setText(documents().FieldByName(QStringLiteral("Date_Time")).AsString());
    dlg.Label8->setText(documents().FieldByName(QStringLiteral("W_Name")).AsString());
    if (dlg.exec() != QDialog::Accepted) return;
    // On failure the method ends without the completion message or a new query, leaving the grid
    // as it was.
    if (!sendRequest(true, dlg.reason())) return;
    tp::Msg::Info(QStringLiteral("删除单据完成，删除记录可以在临时单据查询中查找！"));
    Query();
}

void TDocumentQuery::choose()
{
    if (m_thzt != 1 || !documents().Active() || documents().IsEmpty()) return;
    // Only a row with Dj_zt 1 may be chosen, and then only while its returned field is not 1.
    // Either refusal shows the side's own message and leaves the window open for another choice.
    if (documents().FieldByName(QStringLiteral("Dj_zt")).AsInteger() != 1) {
        tp::Msg::Info(m_side.notChoosable);
        return;
    }
    if (documents().FieldByName(m_side.returnedField).AsInteger() == 1) {
        tp::Msg::Info(m_side.alreadyReturned);
        return;
    }
    accept();
}
