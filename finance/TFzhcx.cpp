/*
 * Builds a query form that lists documents from StockChange in one grid and opens the selected one
 * in a print preview. The constructor hands the base form its criteria, adds a document type box
 * and one tab, and routes the view button, menu entry, double click and F4 to the same slot.
 * Running the query turns the criteria into one shared filter text, puts it into each part of a
 * three-part union and loads the result into CDS_DJ. The viewer then reads id and zt from that
 * dataset's current row, so both must stay in the select list.
 */
#include "TFzhcx.h"

#include "client_shell/U_Print.h"
#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

TQueryForm::Setup zhcxSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("fzhcx");
    s.caption = QStringLiteral("经营历程");
    s.criteria = TQueryForm::Dates | TQueryForm::Text | TQueryForm::Branch | TQueryForm::Warehouse | TQueryForm::Handler;
    s.textLabel = QStringLiteral("单据号码：");
    s.textHint = QStringLiteral("也可以输入单号、发票号、备注查询");
    s.party = TQueryForm::PartyKind::AllParties;
    s.partyLabel = QStringLiteral("往来单位：");
    s.partyEditName = QStringLiteral("AdvEditBtn2");
    s.partyHint = QStringLiteral("可以输入供货商、客户、会员编号、名称、简码查询");
    s.viewButton = true;
    // The keys F2 to F4 named here are bound in the constructor; change both together.
    s.status = QStringLiteral("  F2-导出 F3-打印 F4-查看单据 Esc-退出");
    return s;
}

} // namespace

// The position in this list is the index kindsOfType looks up, so a new type needs an entry at the
// same place in both lists.
QStringList TFzhcx::typeNames()
{
    return {QStringLiteral("所有单据"), QStringLiteral("进货单"), QStringLiteral("进货退货单"), QStringLiteral("销售单"),
            QStringLiteral("销售退货单"), QStringLiteral("调拔单"), QStringLiteral("报损单"), QStringLiteral("报溢单"),
            QStringLiteral("拆分单"), QStringLiteral("捆绑单")};
}

// An index outside the table, such as -1 for a box with no selection, gives an empty string like
// entry 0, and runQuery then adds no kind filter.
QString TFzhcx::kindsOfType(int typeIndex)
{
    static const char* const kinds[] = {"", "2", "3", "4", "5", "7,8", "9", "10", "11,12", "13,14"};
    if (typeIndex < 0 || typeIndex >= int(std::size(kinds))) return {};
    return QString::fromLatin1(kinds[typeIndex]);
}

TFzhcx::TFzhcx(QWidget* parent) : TQueryForm(zhcxSetup(), parent)
{
    AdvComboBox1 = addComboCriterion("AdvComboBox1", QStringLiteral("单据类型："), typeNames());
    connect(SpeedButton_View, &QPushButton::clicked, this, &TFzhcx::viewDocument);
    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_DJ"));
    CDS_DJ = dataSet(t);
    DBGridEh* g = grid(t);
    // The field names must match the column aliases of runQuery's select. The static footer text
    // under id serves as the label for the count under Date_Time.
    g->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                   {"Date_Time", "日期", 130, FooterValueType::Count},
                   {"DW_Name", "往来单位", 130},
                   {"ztsm", "单据说明", 80},
                   {"W_Name", "仓库名称", 80},
                   {"Personnel_Name", "经办人", 70},
                   {"ys_je", "应收/应付", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"ss", "实收/实付", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"yh_je", "优惠金额", 80, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"qkje", "欠款金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"Settlement", "结算方式", 70},
                   {"bz", "备注", 160}});
    g->setFrozenCols(2);
    QMenu* menu = gridMenu(t);
    // The menu is the action's parent and deletes it; addAction alone would not take ownership.
    auto* view = new QAction(QStringLiteral("查看单据"), menu);
    view->setObjectName(QStringLiteral("N_View"));
    connect(view, &QAction::triggered, this, &TFzhcx::viewDocument);
    menu->addAction(view);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFzhcx::viewDocument);
    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });
    bindKey(Qt::Key_F4, [this] { viewDocument(); });
    finishSetup();
}

// The filter text follows an existing condition in each part, so every piece starts with " and ".
// It may name only columns of s, because the third part has no head table h.
void TFzhcx::runQuery(int)
{
    // the filters every part shares; the party as typed, so blanks around it match no party
    QString where = periodFilter(QStringLiteral("s.Date_Time"));
    if (!PartyEdit->text().trimmed().isEmpty()) where += QStringLiteral(" and s.DW_Name=") + U_Public::QuotedStr(PartyEdit->text());
    if (!textBlank()) where += QStringLiteral(" and ") + textMatches({QStringLiteral("s.id"), QStringLiteral("s.InvoiceNO")});
    where += warehouseFilter(QStringLiteral("s.W_Name")) + handlerFilter(QStringLiteral("s.Personnel_Name")) +
             branchFilter(QStringLiteral("s.Chain_ID"));
    // Index 5, for example, gives "7,8" and adds " and s.zt in (7,8)".
    const QString kinds = kindsOfType(AdvComboBox1->currentIndex());
    if (!kinds.isEmpty()) where += QStringLiteral(" and s.zt in (%1)").arg(kinds);

    // the amount due is "ys_je": result columns are typed by their names, and "ys" is the colour text
    const QString cols = QStringLiteral("s.id,s.zt,s.ztsm,s.Date_Time,s.U_Name,s.W_Name,s.DW_Name,s.Personnel_Name,s.Settlement");
    // one row per document, movement kind and warehouse, carrying the head's amounts
    const auto head = [&](const QString& table, const QString& due, const QString& paid) {
        // The grouping folds a document's lines into one row. With 100 due, 60 paid, 5 in yh_je
        // and 10 in yfk_je, qkje is 25. Passing all values in one arg call keeps a percent sign in
        // the typed criteria from being taken as a placeholder.
        return QStringLiteral("select %1,h.bz as bz,h.%3 as ys_je,h.%4 as ss,h.yh_je as yh_je,h.yfk_je as yfk_je,"
                              "h.%3-h.%4-h.yh_je-h.yfk_je as qkje from StockChange s join %2 h on h.id=s.id where 1=1%5 "
                              "group by %1,h.%3,h.%4,h.yh_je,h.yfk_je,h.bz")
            .arg(cols, table, due, paid, where);
    };
    // The three parts must deliver the same columns in the same order, and the final sort goes by
    // position, so inserting a column into cols shifts its numbers. Stock documents are valued
    // from their lines: abs makes a quantity of -5 at price 10 count as 50, and due equals paid,
    // leaving qkje at 0.
    const QString sql = head(QStringLiteral("PJ_CK"), QStringLiteral("ys_je"), QStringLiteral("ss_je")) + QStringLiteral(" union all ") +
                        head(QStringLiteral("PJ_RK"), QStringLiteral("yf_je"), QStringLiteral("sf_je")) +
                        QStringLiteral(" union all select %1,s.bz as bz,sum(s.dj*abs(s.sl)) as ys_je,sum(s.dj*abs(s.sl)) as ss,0 as yh_je,"
                                       "0 as yfk_je,0 as qkje from StockChange s where s.zt between 7 and 14%2 group by %1,s.bz")
                            .arg(cols, where) +
                        QStringLiteral(" order by 4, 1, 2, 6"); // Date_Time, id, zt, W_Name
    U_Public::Select_SQL(sql, *CDS_DJ);
}

void TFzhcx::viewDocument()
{
    // The slot can be triggered before a query has opened the dataset or after one that found
    // nothing.
    if (!CDS_DJ->Active() || CDS_DJ->IsEmpty()) return;
    const QString id = CDS_DJ->FieldByName(QStringLiteral("id")).AsString();
    switch (CDS_DJ->FieldByName(QStringLiteral("zt")).AsInteger()) {
    // Kind 1 shares the viewer of kind 2, but no entry of kindsOfType selects it, so such rows
    // appear only under 所有单据.
    case 1:
    case 2: U_Print::Print_Cgjh_Cx(id, true); break;
    case 3: U_Print::Print_Cgth_Cx(id, true); break;
    case 4: U_Print::Print_Xsck_Cx(id, true); break;
    case 5: U_Print::Print_Xsth_Cx(id, true); break;
    case 7:
    case 8: U_Print::Print_Kcdb_Cx(id, true); break;
    case 9: U_Print::Print_Kcbs_Cx(id, true); break;
    case 10: U_Print::Print_Kcby_Cx(id, true); break;
    default: break; // splits, bundles and the rest have no viewer
    }
}
