/*
 * Merges three server queries (purchases from one supplier, sales, current stock) into one
 * in-memory row per goods and lists the movements of the current goods underneath. runQuery turns
 * the supplier's name into its id, fetches the three results and joins them by goods code in
 * ClientDataSet1: purchases create the rows, sales update them or append further ones, and stock
 * is looked up while a row is created. runDetail depends on that result, as it takes the goods
 * code from the current row and the movement kinds from the radio buttons.
 */
#include "TF_p_ghsspxs.h"

#include "ReportSql.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using tp::FieldType;
using U_Public::QuotedStr;

namespace {

TQueryForm::Setup ghsspxsSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_p_ghsspxs");
    s.caption = QStringLiteral("供货商商品销售查询");
    s.detailExport = false;
    s.criteria = TQueryForm::Dates | TQueryForm::Text;
    s.party = TQueryForm::PartyKind::Supplier;
    s.partyLabel = QStringLiteral("供货商名称：");
    s.partyEditName = QStringLiteral("AdvEditBtn_ghs");
    s.partyHint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    return s;
}

} // namespace

TF_p_ghsspxs::TF_p_ghsspxs(QWidget* parent) : TQueryForm(ghsspxsSetup(), parent)
{
    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh2"), QStringLiteral("ClientDataSet1"));
    ClientDataSet1 = dataSet(t);
    // runQuery fills these fields by name, so a name changed here has to change there and in the
    // grid columns below as well. ghsid is held in the data set without a column.
    declareSummary(t, {{"spid", FieldType::String, 50},  {"spmc", FieldType::String, 100}, {"dw", FieldType::String, 20},
                       {"gg", FieldType::String, 50},    {"ghsid", FieldType::String, 20}, {"ghsmc", FieldType::String, 200},
                       {"jhsl", FieldType::Float},       {"jhdj", FieldType::Currency},    {"jhzje", FieldType::Currency},
                       {"xssl", FieldType::Float},       {"xsdj", FieldType::Currency},    {"xszje", FieldType::Currency},
                       {"kcsl", FieldType::Float},       {"kcdj", FieldType::Currency},    {"kczje", FieldType::Currency},
                       {"xslr", FieldType::Currency},    {"mll", FieldType::String, 20},   {"xscb", FieldType::Currency}});
    grid(t)->setColumns({{"ghsmc", "商品信息|供货商名称", 120, FooterValueType::StaticText, "记录数："},
                         {"spid", "商品信息|商品编码", 90, FooterValueType::Count},
                         {"spmc", "商品信息|商品名称", 140},
                         {"dw", "商品信息|单位", 40},
                         {"gg", "商品信息|规格", 70},
                         {"jhsl", "进货信息|进货数量", 70, FooterValueType::Sum},
                         {"jhzje", "进货信息|进货总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                         {"xssl", "销售信息|销售数量", 70, FooterValueType::Sum},
                         {"xszje", "销售信息|销售总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                         {"xscb", "销售信息|销售成本", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                         {"xslr", "销售信息|销售利润", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                         {"kcsl", "库存结余|库存数量", 70, FooterValueType::Sum},
                         {"kczje", "库存结余|库存总值", 90, FooterValueType::Sum, {}, ColumnKind::Money}});
    addDetail(t, QStringLiteral("商品编号："), QStringLiteral("该商品变动明细"), QStringLiteral("DBGridEh5"), QStringLiteral("CDS_MX"));
    RadioButton_All = new QRadioButton(QStringLiteral("所有记录"));
    RadioButton_Purchase = new QRadioButton(QStringLiteral("进货记录"));
    RadioButton_Sale = new QRadioButton(QStringLiteral("销售记录"));
    // Checked before the signals are connected below, so that building the form does not ask for a
    // detail.
    RadioButton_All->setChecked(true);
    for (QRadioButton* r : {RadioButton_All, RadioButton_Purchase, RadioButton_Sale}) {
        // Inserts before the last two items of the strip. The count grows with each button, so the
        // three end up side by side in the order of the list.
        detailStrip(t)->insertWidget(detailStrip(t)->count() - 2, r);
        connect(r, &QRadioButton::toggled, this, [this, t](bool on) {
            // A change of choice toggles two buttons, one off and one on. Reacting only to the one
            // switched on loads the detail once.
            if (on) showDetail(t);
        });
    }
    DBGridEh* d = detailGrid(t);
    d->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                   {"Date_Time", "日期", 130, FooterValueType::Count},
                   {"W_Name", "仓库名称", 80},
                   {"P_ID", "商品编码", 90},
                   {"P_Name", "商品名称", 140},
                   {"P_Unit", "单位", 40},
                   {"ch", "串号", 120, FooterValueType::None, {}, ColumnKind::Serial},
                   {"ys", "颜色", 50},
                   {"dj", "单价", 70, FooterValueType::None, {}, ColumnKind::Money},
                   {"sl", "数量", 60, FooterValueType::Sum},
                   {"dzl", "折扣率", 60},
                   {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money}});
    d->setFrozenCols(2);
    finishSetup();
}

// Builds the summary for one supplier. Without a supplier it asks for one and returns before
// anything is touched, so the previous result stays on screen.
void TF_p_ghsspxs::runQuery(int tab)
{
    const QString supplier = PartyEdit->text().trimmed();
    if (supplier.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择要查询的供货商"), tp::Msg::CaptionQuestion);
        PartyEdit->setFocus();
        return;
    }
    // The name has to match Provide_Name exactly, while the summary works by id. A failed query
    // and an unknown name both give an empty id.
    const QString id = [&] {
        tp::ClientDataSet p;
        if (!U_Public::Select_SQL(QStringLiteral("select Provide_id,Provide_Name from ProvideBasic where Provide_Name=") + QuotedStr(supplier), p) ||
            p.IsEmpty())
            return QString();
        return p.FieldByName(QStringLiteral("Provide_id")).AsString();
    }();
    // Both filters are fragments that start with " and " or are empty, so they can only follow an
    // existing condition. They are shared by the purchase and the sales query, which keeps the two
    // on the same period and goods; the stock query uses neither.
    const QString period = periodFilter(QStringLiteral("StockChange.Date_Time"));
    const QString text = textBlank() ? QString()
                                     : QStringLiteral(" and ") + textMatches({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"),
                                                                              QStringLiteral("PartBasic.P_NameShort"), QStringLiteral("PartBasic.P_Tm")});
    // the goods the supplier ever delivered or took back
    const QString supplied = QStringLiteral("(select P_ID from StockChange where zt in (2,3) and DW_ID=%1)").arg(QuotedStr(id));
    // The queries are chained with &&, so the first failure skips the rest. Amounts are quantity
    // times price times discount rate: 10 pieces at 50 with a dzl of 0.9 make 450. The results are
    // read by column position further down, so a column added to or moved in a select list shifts
    // the cellAt indices there.
    tp::ClientDataSet buys, sales, stock;
    const bool ok =
        U_Public::Select_SQL(QStringLiteral("select StockChange.DW_ID,StockChange.DW_Name,StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                                            "sum(StockChange.sl) as jhsl,sum(StockChange.sl*StockChange.dj*StockChange.dzl) as jhzje") +
                                 reports::movementsFrom() + QStringLiteral(" and StockChange.zt in (2,3) and StockChange.DW_ID=") + QuotedStr(id) +
                                 period + text +
                                 QStringLiteral(" group by StockChange.DW_ID,StockChange.DW_Name,StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type"),
                             buys) &&
        U_Public::Select_SQL(QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,sum(StockChange.sl) as xssl,"
                                            "sum(StockChange.sl*StockChange.dj*StockChange.dzl) as xszje,sum(StockChange.sl*StockChange.cb) as xscb") +
                                 reports::movementsFrom() + QStringLiteral(" and StockChange.zt in (4,5) and StockChange.P_ID in ") + supplied +
                                 period + text + QStringLiteral(" group by StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type"),
                             sales) &&
        U_Public::Select_SQL(QStringLiteral("select P_ID,sum(Part_SL) as kcsl,sum(Part_SL*Part_CB) as kczje from Stock where P_ID in ") + supplied +
                                 QStringLiteral(" group by P_ID"),
                             stock);
    // The sort index is dropped before the summary is rebuilt, because the merge below finds its
    // rows again by record number and needs them to stay in the order they were appended.
    tp::ClientDataSet& s = *ClientDataSet1;
    s.setIndexName(QString());
    s.Close();
    s.CreateDataSet();
    // The summary is already empty at this point, so after a failed query no figures of an earlier
    // supplier remain beside the new criteria.
    if (!ok) {
        showDetail(tab);
        return;
    }
    auto number = [](const QVariant& v) {
        return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
    };
    // Maps a goods code to its row in stock. The query groups by P_ID, so a code occurs once.
    QHash<QString, int> stockRow;
    for (int r = 0; r < stock.RecordCount(); ++r) stockRow.insert(stock.cellAt(r, 0).toString(), r);
    // Goods without a stock row get 0 for quantity and value rather than an empty field.
    auto setStock = [&](const QString& goods) {
        const auto it = stockRow.constFind(goods);
        s.FieldByName(QStringLiteral("kcsl")).setAsFloat(it == stockRow.constEnd() ? 0 : number(stock.cellAt(*it, 1)));
        s.FieldByName(QStringLiteral("kczje")).setAsFloat(it == stockRow.constEnd() ? 0 : number(stock.cellAt(*it, 2)));
    };
    // Writes the four sales fields of the record being edited or appended. With zero set, sales is
    // not read at all, so the call with row 0 works even when the sales result has no rows. Profit
    // is amount less cost: 450 sold at a cost of 300 gives 150.
    auto setSales = [&](int r, bool zero) {
        const double sl = zero ? 0 : number(sales.cellAt(r, 4)), je = zero ? 0 : number(sales.cellAt(r, 5)),
                     cb = zero ? 0 : number(sales.cellAt(r, 6));
        s.FieldByName(QStringLiteral("xssl")).setAsFloat(sl);
        s.FieldByName(QStringLiteral("xszje")).setAsFloat(je);
        s.FieldByName(QStringLiteral("xscb")).setAsFloat(cb);
        s.FieldByName(QStringLiteral("xslr")).setAsFloat(je - cb);
    };
    // Maps a goods code to the record number of its purchase row, for the sales pass to find it.
    QHash<QString, int> rowOf;
    // Keeps the attached controls from following every Append and Post. The code up to
    // EnableControls has no early return, and one added there would leave the grid disabled.
    s.DisableControls();
    for (int r = 0; r < buys.RecordCount(); ++r) {
        const QString goods = buys.cellAt(r, 2).toString();
        s.Append();
        s.FieldByName(QStringLiteral("ghsid")).setValue(buys.cellAt(r, 0));
        s.FieldByName(QStringLiteral("ghsmc")).setValue(buys.cellAt(r, 1));
        s.FieldByName(QStringLiteral("spid")).setAsString(goods);
        s.FieldByName(QStringLiteral("spmc")).setValue(buys.cellAt(r, 3));
        s.FieldByName(QStringLiteral("dw")).setValue(buys.cellAt(r, 4));
        s.FieldByName(QStringLiteral("gg")).setValue(buys.cellAt(r, 5));
        s.FieldByName(QStringLiteral("jhsl")).setAsFloat(number(buys.cellAt(r, 6)));
        s.FieldByName(QStringLiteral("jhzje")).setAsFloat(number(buys.cellAt(r, 7)));
        // Starts with zero sales; the second pass overwrites them if the goods sold in the period.
        setSales(0, true);
        setStock(goods);
        s.Post();
        // The record number is taken after Post, when the row is part of the data set.
        rowOf.insert(goods, s.RecNo());
    }
    // Second pass: the sales result is limited to goods this supplier has supplied at some time,
    // not to those bought in the period, so a row may have no counterpart from the first pass.
    for (int r = 0; r < sales.RecordCount(); ++r) {
        const QString goods = sales.cellAt(r, 0).toString();
        const auto at = rowOf.constFind(goods);
        if (at != rowOf.constEnd()) {
            // Goes back to the purchase row, whose names, purchase figures and stock stay as they
            // are; only the sales fields are replaced.
            s.setRecNo(*at);
            s.Edit();
        } else {
            // sold in the period, not bought from the supplier in it
            s.Append();
            s.FieldByName(QStringLiteral("ghsid")).setAsString(id);
            s.FieldByName(QStringLiteral("ghsmc")).setAsString(supplier);
            s.FieldByName(QStringLiteral("spid")).setAsString(goods);
            s.FieldByName(QStringLiteral("spmc")).setValue(sales.cellAt(r, 1));
            s.FieldByName(QStringLiteral("dw")).setValue(sales.cellAt(r, 2));
            s.FieldByName(QStringLiteral("gg")).setValue(sales.cellAt(r, 3));
            s.FieldByName(QStringLiteral("jhsl")).setAsFloat(0);
            s.FieldByName(QStringLiteral("jhzje")).setAsFloat(0);
            setStock(goods);
        }
        setSales(r, false);
        s.Post();
    }
    s.EnableControls();
    // the detail follows the row appended or updated last
    showDetail(tab);
}

// Loads the movements of the goods in the current summary row for the same period fields. The
// supplier is not part of the condition, so receipts of these goods from other suppliers are
// listed too.
void TF_p_ghsspxs::runDetail(int tab)
{
    const QString goods = ClientDataSet1->FieldByName(QStringLiteral("spid")).AsString();
    detailNumber(tab)->setText(goods);
    // Kinds 2 and 3 are the purchase side and 4 and 5 the sales side, the same split as in the
    // summary queries. With neither button checked, both sides are listed.
    const QString kinds = RadioButton_Purchase->isChecked() ? QStringLiteral("2,3")
                          : RadioButton_Sale->isChecked()   ? QStringLiteral("4,5")
                                                            : QStringLiteral("2,3,4,5");
    U_Public::Select_SQL(reports::detailColumns(true) + reports::movementsFrom() + QStringLiteral(" and StockChange.P_ID=") + QuotedStr(goods) +
                             QStringLiteral(" and StockChange.zt in (%1)").arg(kinds) + periodFilter(QStringLiteral("StockChange.Date_Time")),
                         *detailDataSet(tab));
}
