/*
 * Lists stocked goods that are not selling, by matching three query results in memory. The
 * receipts drive the loop, one row per goods and supplier, while hashes keyed by goods number
 * supply the last sale and the stock row. The form builds its own criteria row: RadioButton2 and
 * the day count in AdvEdit2 are read once at the start of a run and decide, together with
 * unsoldSince, which receipts become rows. The result is written to the tab's dataset, which
 * ClientDataSet1 also points to.
 */
#include "TF_spxsfx.h"

#include "SalesSql.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QHBoxLayout>
#include <QHash>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using tp::FieldType;

namespace {

// None of the standard criteria are requested; the constructor adds its own row with addCriterion
// instead.
TQueryForm::Setup spxsfxSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_spxsfx");
    s.caption = QStringLiteral("商品销售分析");
    s.criteria = 0;
    s.keepLayouts = false;
    s.columnChooser = false;
    return s;
}

// Reads the first 19 characters, which cuts off fractions of a second: "2024-03-05 14:30:00.123"
// gives 14:30:00. Text that does not fit but starts with a date gives midnight of that day, and
// text in neither form gives an invalid value.
QDateTime dateTime(const QString& text)
{
    QDateTime d = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid()) d = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return d;
}

} // namespace

TF_spxsfx::TF_spxsfx(QWidget* parent) : TQueryForm(spxsfxSetup(), parent)
{
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    // Both radio buttons share the parent box, which makes Qt treat them as one exclusive group.
    RadioButton1 = new QRadioButton(QStringLiteral("显示最后一次进货后"), box);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    AdvEdit2 = new QLineEdit(QStringLiteral("0"), box);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    // Qt emits returnPressed only for input the validator accepts, so Enter in an emptied field
    // does not start a search. Started with the button, an empty field counts as 0 days.
    AdvEdit2->setValidator(new QIntValidator(0, 36500, AdvEdit2));
    AdvEdit2->setMaximumWidth(60);
    connect(AdvEdit2, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);
    RadioButton2 = new QRadioButton(QStringLiteral("进货后一直未销售的商品"), box);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    h->addWidget(RadioButton1);
    h->addWidget(AdvEdit2);
    h->addWidget(new QLabel(QStringLiteral("天内未销售的商品"), box));
    h->addWidget(RadioButton2);
    addCriterion(box);

    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("ClientDataSet1"));
    ClientDataSet1 = dataSet(t);
    declareSummary(t, {{"p_id", FieldType::String, 50}, {"p_name", FieldType::String, 100}, {"dw", FieldType::String, 20},
                       {"gg", FieldType::String, 20},   {"kcsl", FieldType::Float},          {"jhrq", FieldType::String, 20},
                       {"xsrq", FieldType::String, 20}, {"dwname", FieldType::String, 200},  {"bz", FieldType::String, 200}});
    grid(t)->setColumns({{"p_id", "商品编号", 90, FooterValueType::StaticText, "记录数："},
                         {"p_name", "商品名称", 140, FooterValueType::Count},
                         {"dw", "单位", 40},
                         {"gg", "规格", 70},
                         {"kcsl", "库存数量", 70, FooterValueType::Sum},
                         {"jhrq", "最后进货日期", 130},
                         {"xsrq", "最后销售日期", 130},
                         {"dwname", "最后进货单位", 120},
                         {"bz", "备注", 150}});
    grid(t)->setContextMenuPolicy(Qt::NoContextMenu);
    finishSetup();
}

// Both limits are inclusive. With a purchase on 1 March 10:00 and 30 days, the goods qualifies
// from 31 March 10:00 on, and a sale at the very moment of the purchase does not rule it out.
bool TF_spxsfx::unsoldSince(const QDateTime& lastPurchase, const QDateTime& lastSale, int days, const QDateTime& now)
{
    return lastSale <= lastPurchase && lastPurchase.addDays(days) <= now;
}

void TF_spxsfx::runQuery(int tab)
{
    tp::ClientDataSet buys, sales, stock;
    // the last receipt of each goods from each supplier and its last sale: kept by the server
    // (Sum_Last) or read from the movements
    const bool sums = reports::readSummaries;
    // The first failing query stops the rest. The results are read by column position below, so
    // the two variants of a query must keep the same column order.
    const bool ok =
        U_Public::Select_SQL(sums ? QStringLiteral("select P_ID,DW_Name,Last_Time as rq from Sum_Last where zt=2")
                                  : QStringLiteral("select P_ID,DW_Name,max(Date_Time) as rq from StockChange where zt=2 group by P_ID,DW_Name"),
                             buys) &&
        U_Public::Select_SQL(sums ? QStringLiteral("select P_ID,Last_Time as rq from Sum_Last where zt=4")
                                  : QStringLiteral("select P_ID,max(Date_Time) as rq from StockChange where zt=4 group by P_ID"),
                             sales) &&
        U_Public::Select_SQL(QStringLiteral("select Stock.P_ID,PartBasic.P_Name,PartBasic.P_Type,PartBasic.P_Unit,PartBasic.P_BZ,sum(Stock.Part_SL) as sl "
                                            "from Stock join PartBasic on Stock.P_ID=PartBasic.P_ID "
                                            "group by Stock.P_ID,PartBasic.P_Name,PartBasic.P_Type,PartBasic.P_Unit,PartBasic.P_BZ"),
                             stock);
    // Emptied before the outcome is checked, so a failed query shows an empty list and not the
    // rows of an earlier search.
    tp::ClientDataSet& s = *dataSet(tab);
    s.setIndexName(QString());
    s.Close();
    s.CreateDataSet();
    if (!ok) return;
    QHash<QString, QString> lastSale;
    for (int r = 0; r < sales.RecordCount(); ++r) lastSale.insert(sales.cellAt(r, 0).toString(), sales.cellAt(r, 1).toString());
    QHash<QString, int> stockRow;
    // Maps a goods to its row number in the stock result, from which name, unit and the other
    // details are taken later.
    for (int r = 0; r < stock.RecordCount(); ++r) stockRow.insert(stock.cellAt(r, 0).toString(), r);
    const bool neverSoldOnly = RadioButton2->isChecked();
    const int days = AdvEdit2->text().toInt();
    const QDateTime now = QDateTime::currentDateTime();
    // Held until EnableControls after the loop; the loop must not return in between, or the grid
    // would stay cut off from the dataset.
    s.DisableControls();
    for (int r = 0; r < buys.RecordCount(); ++r) {
        const QString goods = buys.cellAt(r, 0).toString();
        const auto st = stockRow.constFind(goods);
        if (st == stockRow.constEnd()) continue; // no stock row: not listed (a sum of 0 is)
        const QString bought = buys.cellAt(r, 2).toString();
        const auto sold = lastSale.constFind(goods);
        // Goods without any sale pass in both modes, whatever the day count. Sold goods are
        // dropped in the never-sold mode and otherwise tested against this supplier's own last
        // receipt. With a last sale on 10 March and receipts from one supplier on 5 March and
        // another on 12 March, only the second can be listed.
        if (sold != lastSale.constEnd() && (neverSoldOnly || !unsoldSince(dateTime(bought), dateTime(*sold), days, now))) continue;
        s.Append();
        s.FieldByName(QStringLiteral("p_id")).setAsString(goods);
        s.FieldByName(QStringLiteral("p_name")).setValue(stock.cellAt(*st, 1));
        s.FieldByName(QStringLiteral("gg")).setValue(stock.cellAt(*st, 2));
        s.FieldByName(QStringLiteral("dw")).setValue(stock.cellAt(*st, 3));
        s.FieldByName(QStringLiteral("bz")).setValue(stock.cellAt(*st, 4));
        // The stock is summed over all warehouses, so goods listed for several suppliers show the
        // same figure in each row.
        s.FieldByName(QStringLiteral("kcsl")).setValue(stock.cellAt(*st, 5));
        // Cut to 19 characters, date and time to the second, which fits the field's declared width
        // of 20.
        s.FieldByName(QStringLiteral("jhrq")).setAsString(bought.left(19));
        s.FieldByName(QStringLiteral("dwname")).setValue(buys.cellAt(r, 1));
        s.FieldByName(QStringLiteral("xsrq")).setAsString(sold == lastSale.constEnd() ? QString() : sold->left(19));
        s.Post();
    }
    s.EnableControls();
    if (!s.IsEmpty()) s.First();
}
