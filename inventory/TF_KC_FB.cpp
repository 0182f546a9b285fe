/*
 * Shows where one goods is in stock and what it sold, in a dialog with two grids. The constructor
 * only lays out the grids and creates the statistics set; OpenDate does the reading and can be
 * called again for another goods. It first fills the stock grid, then gets the sales figures of
 * all periods with a single select, and totals the stock from the rows just loaded. One rights
 * check at its start governs the cost columns, the profits and the stock amount.
 */
#include "TF_KC_FB.h"

#include "Widgets.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using U_Public::QuotedStr;
using inv::named;

namespace {

// today, month, year, stock: rows in bands of three
class BandDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The band follows from the row number alone: rows 0-2 take the first colour, 3-5 the second,
    // 6-8 the third, 9 and 10 the fourth. It thus relies on the order in which OpenDate appends
    // its rows. The base call comes first because it fills the option, including the background
    // that is replaced here.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        static const QColor bands[] = {QColor(0xFF, 0xF8, 0xE1), QColor(0xE8, 0xF5, 0xE9), QColor(0xE3, 0xF2, 0xFD), QColor(0xF3, 0xE5, 0xF5)};
        option->backgroundBrush = bands[(index.row() / 3) % 4];
    }
};

using inv::number;
using inv::plain;

QString money(double v) { return QStringLiteral("￥") + QString::number(v, 'f', 2); }

} // namespace

TF_KC_FB::TF_KC_FB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_KC_FB"));
    setWindowTitle(QStringLiteral("商品分布"));
    Label_spmc = named(new QLabel, "Label_spmc");

    CDS_Kc = new tp::ClientDataSet(QStringLiteral("CDS_Kc"), this);
    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(CDS_Kc);
    DBGridEh1->addColumn(QStringLiteral("w_name"), QStringLiteral("库存名称"), 120);
    DBGridEh1->addColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 80);
    DBGridEh1->addColumn(QStringLiteral("Part_CB"), QStringLiteral("成本价"), 80);
    DBGridEh1->addColumn(QStringLiteral("kcje"), QStringLiteral("库存总额"), 90);
    DBGridEh1->setColumnKind({"Part_CB", "kcje"}, ColumnKind::Money);

    CDS_Tj = new tp::ClientDataSet(QStringLiteral("CDS_Tj"), this);
    // Both fields are text, since plain quantities and amounts with a currency sign share the sz
    // column. The definitions must be in place before CreateDataSet.
    CDS_Tj->addFieldDef(QStringLiteral("xm"), tp::FieldType::String, 50);
    CDS_Tj->addFieldDef(QStringLiteral("sz"), tp::FieldType::String, 50);
    CDS_Tj->CreateDataSet();
    DBGridEh2 = named(new DBGridEh(this), "DBGridEh2");
    DBGridEh2->setTag(0);
    DBGridEh2->setDataSet(CDS_Tj);
    DBGridEh2->addColumn(QStringLiteral("xm"), QStringLiteral("统计项目"), 120);
    DBGridEh2->addColumn(QStringLiteral("sz"), QStringLiteral("统计值"), 120);
    DBGridEh2->setItemDelegate(new BandDelegate(DBGridEh2));

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("商品名称：")));
    head->addWidget(Label_spmc, 1);
    auto* stock = new QGroupBox(QStringLiteral("库存分布情况"));
    (new QVBoxLayout(stock))->addWidget(DBGridEh1);
    auto* stats = new QGroupBox(QStringLiteral("统计信息"));
    (new QVBoxLayout(stats))->addWidget(DBGridEh2);
    auto* body = new QHBoxLayout;
    body->addWidget(stock, 3);
    body->addWidget(stats, 2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(head);
    v->addLayout(body, 1);
    resize(720, 380);
    U_Public::SetDBGrid(this);
}

// Stock is limited to the warehouses in Ware_Name, while the sales select has no warehouse
// condition, so the two halves of the dialog needn't cover the same places.
void TF_KC_FB::OpenDate(const QString& pid, const QString& name)
{
    tp::BusyCursor busy;
    Label_spmc->setText(name);
    const bool costs = U_Public::HasRight(tp::Rights::StockDistributionQuery);
    QStringList wares;
    for (const QString& w : U_Public::Ware_Name) wares << QuotedStr(w);
    // The list can't be left empty, as "in ()" is not valid standard SQL.
    if (wares.isEmpty()) wares << QuotedStr(QStringLiteral("无")); // no warehouse: nothing listed
    // refused: the cost columns keep their type and read 0
    const QString cost = costs ? QStringLiteral("Part_CB") : QStringLiteral("Part_CB * 0");
    // The cost expression goes in twice, so without the right both Part_CB and kcje come out as 0,
    // while Part_SL stays readable. The three texts are put in with one arg call, which doesn't
    // search inserted text again, so a % in a goods code does no harm.
    const QString sql = QStringLiteral("select w_name, Part_SL, %1 as Part_CB, %1 * Part_SL as kcje from Stock where P_ID = %2 and W_Name in (%3) "
                                       "order by w_name")
                            .arg(cost, QuotedStr(pid), wares.join(QLatin1Char(',')));
    if (U_Public::Select_SQL(sql, *CDS_Kc) && !CDS_Kc->IsEmpty()) CDS_Kc->First();

    // sales less returns by the day of the document: today, this month, this year
    const QDate today = QDate::currentDate();
    // On 15 March 2024 these are '2024-03-15', '2024-03-01' and '2024-01-01'. Year-first text of
    // fixed width sorts like the dates themselves, which lets the SQL compare plain strings.
    const QString t = QuotedStr(today.toString(QStringLiteral("yyyy-MM-dd")));
    const QString m = QuotedStr(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd")));
    const QString y = QuotedStr(QDate(today.year(), 1, 1).toString(QStringLiteral("yyyy-MM-dd")));
    // Cuts off the time of day. Compared whole, "2024-03-15 18:30" would sort after "2024-03-15"
    // and today's sales would fall outside the upper bound.
    const QString day = QStringLiteral("substr(Date_Time,1,10)");
    QStringList parts;
    const struct {
        const char* key;
        QString when;
    } periods[] = {{"d", day + QStringLiteral(" = ") + t},
                   {"m", QStringLiteral("%1 >= %2 and %1 <= %3").arg(day, m, t)},
                   {"y", QStringLiteral("%1 >= %2 and %1 <= %3").arg(day, y, t)}};
    for (const auto& p : periods) {
        const QString k = QString::fromLatin1(p.key);
        // Each period adds three sums named by its key, such as d_sl, d_je and d_lr, and figure()
        // below looks them up by these names. With dj 100, dzl 0.9, cb 70 and sl 2 the amount is
        // 180 and the profit (90 - 70) * 2 = 40.
        parts << QStringLiteral("sum(case when %1 then Unit_SL else 0 end) as %2_sl").arg(p.when, k)
              << QStringLiteral("sum(case when %1 then dj * sl * dzl else 0 end) as %2_je").arg(p.when, k)
              << QStringLiteral("sum(case when %1 then (dj * dzl - cb) * sl else 0 end) as %2_lr").arg(p.when, k);
    }
    tp::ClientDataSet sales;
    // Kinds 4 and 5 are added as stored, with no change of sign, so netting returns against sales
    // rests on returns carrying negative quantities.
    const bool read = U_Public::Select_SQL(
        QStringLiteral("select %1 from StockChange where P_ID = %2 and zt in (4,5)").arg(parts.join(QStringLiteral(", ")), QuotedStr(pid)), sales);
    // A failed or empty read yields 0.0, so the statistics rows are still written.
    auto figure = [&](const QString& f) { return read && !sales.IsEmpty() ? number(sales.FieldByName(f).Value()) : 0.0; };

    // Totals come from the stock rows loaded above, so they cover the same warehouses: 3 pieces at
    // 10 and 2 at 12 give 5 and 54. If the set isn't open, both stay 0.
    double qty = 0, amount = 0;
    for (int r = 0; CDS_Kc->Active() && r < CDS_Kc->RecordCount(); ++r) {
        qty += number(CDS_Kc->cellAt(r, CDS_Kc->FieldIndex(QStringLiteral("Part_SL"))));
        amount += number(CDS_Kc->cellAt(r, CDS_Kc->FieldIndex(QStringLiteral("kcje"))));
    }
    const QString refused = money(0);
    // The select computes profits regardless of the right, so it is here that they are withheld.
    // Sales quantities and sales amounts are shown to everyone.
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("本日销售数量："), plain(figure(QStringLiteral("d_sl")))},
        {QStringLiteral("本日销售总额："), money(figure(QStringLiteral("d_je")))},
        {QStringLiteral("本日销售利润："), costs ? money(figure(QStringLiteral("d_lr"))) : refused},
        {QStringLiteral("本月销售数量："), plain(figure(QStringLiteral("m_sl")))},
        {QStringLiteral("本月销售总额："), money(figure(QStringLiteral("m_je")))},
        {QStringLiteral("本月销售利润："), costs ? money(figure(QStringLiteral("m_lr"))) : refused},
        {QStringLiteral("本年销售数量："), plain(figure(QStringLiteral("y_sl")))},
        {QStringLiteral("本年销售总额："), money(figure(QStringLiteral("y_je")))},
        {QStringLiteral("本年销售利润："), costs ? money(figure(QStringLiteral("y_lr"))) : refused},
        {QStringLiteral("库存总数量："), plain(qty)},
        {QStringLiteral("库存总金额："), costs ? money(amount) : refused},
    };
    // Emptied first, or a second call would add another eleven rows below the old ones and shift
    // the bands.
    CDS_Tj->EmptyDataSet();
    for (const auto& [caption, value] : rows) {
        CDS_Tj->Append();
        CDS_Tj->FieldByName(QStringLiteral("xm")).setAsString(caption);
        CDS_Tj->FieldByName(QStringLiteral("sz")).setAsString(value);
        CDS_Tj->Post();
    }
    CDS_Tj->First();
}
