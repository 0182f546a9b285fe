/*
 * Turns movement rows into one summary row per goods with a quantity and an amount for each month.
 * The constructor declares the summary fields, their grid columns and the chart menus; runQuery
 * lets the database sum by goods and month and folds the result into those fields; monthChart
 * reads the current summary row back as twelve points. All three build the field names sl1 to sl12
 * and je1 to je12 from the month number, so a renamed field has to change in each of them.
 */
#include "MonthPivot.h"

#include "ReportSql.h"
#include "SalesSql.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/queries/TF_p_jjfx_tb.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QHash>
#include <QLineEdit>
#include <QMenu>

using tp::FieldType;

namespace {

// Indexed from 0, so month m is entry m - 1.
const char* const kMonths[12] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};

} // namespace

// The month must lie in 1 to 12, as the array is indexed without a check; 3 gives "三月份".
QString TMonthPivotForm::monthCaption(int month) { return QString::fromUtf8(kMonths[month - 1]) + QStringLiteral("月份"); }

// The lambda changes the by-value setup before the base class receives it, since the base is
// constructed ahead of the members and the body below.
TMonthPivotForm::TMonthPivotForm(Setup setup, const QString& kinds, QWidget* parent)
    : TQueryForm([&] {
          setup.keepLayouts = false;
          setup.columnChooser = false;
          return setup;
      }(),
                 parent),
      m_kinds(kinds)
{
    SpeedButton1_Chart = toolButton("SpeedButton1_Chart", QStringLiteral("图表分析"));
    PopupMenu_Chart = new QMenu(this);
    PopupMenu_Chart->addAction(QStringLiteral("按金额显示"), this, [this] { monthChart(0); });
    PopupMenu_Chart->addAction(QStringLiteral("按数量显示"), this, [this] { monthChart(1); });
    // The point (0, button height) is the button's lower left corner, so the menu drops down
    // beneath it.
    connect(SpeedButton1_Chart, &QPushButton::clicked, this,
            [this] { PopupMenu_Chart->popup(SpeedButton1_Chart->mapToGlobal(QPoint(0, SpeedButton1_Chart->height()))); });

    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh2"), QStringLiteral("ClientDataSet1"));
    ClientDataSet1 = dataSet(t);
    QList<tp::FieldDef> fields{{"spid", FieldType::String, 50}, {"spmc", FieldType::String, 100}, {"dw", FieldType::String, 20},
                               {"gg", FieldType::String, 50},   {"zsl", FieldType::Float},          {"zje", FieldType::Currency}};
    // All quantities come first, then all amounts, while the grid pairs them by month; the columns
    // find their fields by name, so the two orders may differ. The four text fields must stay in
    // front, because runQuery zeroes everything from index 4 on.
    for (int m = 1; m <= 12; ++m) fields.append({QStringLiteral("sl%1").arg(m), FieldType::Float});
    for (int m = 1; m <= 12; ++m) fields.append({QStringLiteral("je%1").arg(m), FieldType::Currency});
    declareSummary(t, fields);
    QList<GridColumn> cols{{"spid", "商品信息|商品编码", 90, FooterValueType::StaticText, "记录数："},
                           {"spmc", "商品信息|商品名称", 140, FooterValueType::Count},
                           {"dw", "商品信息|单位", 40},
                           {"gg", "商品信息|规格", 70},
                           {"zsl", "本年总额|数量", 60, FooterValueType::Sum},
                           {"zje", "本年总额|金额", 90, FooterValueType::Sum, {}, ColumnKind::Money}};
    for (int m = 1; m <= 12; ++m) {
        // The two captions of a month share the text before the bar, as in "三月份|数量" and "三月份|金额".
        cols.append({QStringLiteral("sl%1").arg(m), monthCaption(m) + QStringLiteral("|数量"), 60, FooterValueType::Sum});
        cols.append({QStringLiteral("je%1").arg(m), monthCaption(m) + QStringLiteral("|金额"), 80, FooterValueType::Sum, {}, ColumnKind::Money});
    }
    DBGridEh* g = grid(t);
    g->setColumns(cols);
    // the months still to come stay hidden
    const int now = QDate::currentDate().month();
    // In March this hides months 4 to 12; in December the loop does not run. Only the columns are
    // hidden: the fields remain and are still filled and charted.
    for (int m = now + 1; m <= 12; ++m) {
        g->setColumnVisible(QStringLiteral("sl%1").arg(m), false);
        g->setColumnVisible(QStringLiteral("je%1").arg(m), false);
    }
    QMenu* menu = gridMenu(t);
    menu->addSeparator();
    QMenu* sub = menu->addMenu(QStringLiteral("图表分析"));
    sub->addAction(QStringLiteral("按金额"), this, [this] { monthChart(0); });
    sub->addAction(QStringLiteral("按数量"), this, [this] { monthChart(1); });
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { monthChart(0); });
    AdvEditBtn_splx->setText(QStringLiteral("商品类型"));
    finishSetup();
}

// Reads the grouped rows into a temporary dataset, then rebuilds the summary from them, finding
// each goods' row through a hash from its code to its record number.
void TMonthPivotForm::runQuery(int tab)
{
    // the current year as a range of the date text, so the date index serves it
    const int year = QDate::currentDate().year();
    // The first seven characters of the date text are year and month, such as "2024-03". The upper
    // date bound is the next year's first day, exclusive, so times on 31 December still count.
    // Each arg call binds to its own literal only, so the filter texts appended afterwards are not
    // searched for place markers.
    QString sql = QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                                 "substr(StockChange.Date_Time,1,7) as rq,sum(StockChange.sl) as sl,"
                                 "sum(StockChange.sl*StockChange.dj*StockChange.dzl) as je") +
                  reports::movementsFrom() + QStringLiteral(" and StockChange.zt in (%1)").arg(m_kinds) +
                  QStringLiteral(" and StockChange.Date_Time>='%1-01-01' and StockChange.Date_Time<'%2-01-01'").arg(year).arg(year + 1) +
                  categoryFilter(QStringLiteral("PartBasic.P_Specifications")) + warehouseFilter(QStringLiteral("StockChange.W_Name")) +
                  partyFilter(QStringLiteral("StockChange.DW_Name"));
    if (!textBlank())
        sql += QStringLiteral(" and ") + textMatches({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"),
                                                     QStringLiteral("PartBasic.P_NameShort"), QStringLiteral("PartBasic.P_Tm")});
    // Grouping by the same substr expression as in the select yields a row per goods and month;
    // the month assignments below rely on that.
    sql += QStringLiteral(" group by StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,substr(StockChange.Date_Time,1,7)");
    tp::ClientDataSet rows;
    const bool ok = U_Public::Select_SQL(sql, rows);
    tp::ClientDataSet& s = *dataSet(tab);
    s.Close();
    // The summary is emptied before the result is checked, so a failed query leaves an empty list
    // and not the rows of the previous criteria.
    s.CreateDataSet();
    if (!ok) return;
    QHash<QString, int> rowOf;
    // Nothing between here and EnableControls may return early, or the grid would stay detached;
    // the loop therefore only uses continue.
    s.DisableControls();
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const QString id = rows.cellAt(r, rows.FieldIndex(QStringLiteral("P_ID"))).toString();
        auto at = rowOf.constFind(id);
        if (at == rowOf.constEnd()) {
            s.Append();
            s.FieldByName(QStringLiteral("spid")).setAsString(id);
            s.FieldByName(QStringLiteral("spmc")).setValue(rows.cellAt(r, rows.FieldIndex(QStringLiteral("P_Name"))));
            s.FieldByName(QStringLiteral("dw")).setValue(rows.cellAt(r, rows.FieldIndex(QStringLiteral("P_Unit"))));
            s.FieldByName(QStringLiteral("gg")).setValue(rows.cellAt(r, rows.FieldIndex(QStringLiteral("P_Type"))));
            // The totals are added to below and need a starting 0, and months without movements
            // show 0 and not an empty cell.
            for (int c = 4; c < s.FieldCount(); ++c) s.Fields(c).setAsFloat(0);
            s.Post();
            // The record number is taken after Post, when the new row has its place.
            at = rowOf.insert(id, s.RecNo());
        }
        // The query has no order by, so rows of one goods may arrive apart; the summary has to be
        // moved to the right record before each edit.
        s.setRecNo(*at);
        // Characters 5 and 6 of "2024-03" are "03", giving 3; text that is no number gives 0 and
        // is skipped below.
        const int month = rows.cellAt(r, rows.FieldIndex(QStringLiteral("rq"))).toString().mid(5, 2).toInt();
        // The goods' row has already been appended by now, so it stays in the list even when its
        // month is skipped.
        if (month < 1 || month > 12) continue;
        const double sl = reports::cellNumber(rows.cellAt(r, rows.FieldIndex(QStringLiteral("sl"))));
        const double je = reports::cellNumber(rows.cellAt(r, rows.FieldIndex(QStringLiteral("je"))));
        s.Edit();
        s.FieldByName(QStringLiteral("sl%1").arg(month)).setAsFloat(sl);
        s.FieldByName(QStringLiteral("je%1").arg(month)).setAsFloat(je);
        // Month cells are set once, but the year's totals accumulate: 10 in January and 4 in March
        // leave sl1 at 10, sl3 at 4 and zsl at 14.
        s.FieldByName(QStringLiteral("zsl")).setAsFloat(s.FieldByName(QStringLiteral("zsl")).AsFloat() + sl);
        s.FieldByName(QStringLiteral("zje")).setAsFloat(s.FieldByName(QStringLiteral("zje")).AsFloat() + je);
        s.Post();
    }
    s.EnableControls();
    // The fold leaves the cursor on the last row it edited, so it is put back to the top.
    if (!s.IsEmpty()) s.First();
}

// Any value other than 0 selects the quantity. The chart window is a local object run modally, so
// it ends with this call.
void TMonthPivotForm::monthChart(int byQuantity)
{
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty()) return;
    TF_p_jjfx_tb w(this);
    w.setDecimals(byQuantity ? -1 : 2);
    w.setTitle(QStringLiteral("商品月分析图(商品名称：") + ClientDataSet1->FieldByName(QStringLiteral("spmc")).AsString() + QLatin1Char(')'));
    // Every month gets a point, including those hidden in the grid. The modulo starts the colours
    // over when the palette has fewer than twelve.
    for (int m = 1; m <= 12; ++m)
        w.addPoint(QString::fromUtf8(kMonths[m - 1]) + QStringLiteral("月"),
                   ClientDataSet1->FieldByName((byQuantity ? QStringLiteral("sl%1") : QStringLiteral("je%1")).arg(m)).AsFloat(),
                   U_Public::ys[size_t(m - 1) % U_Public::ys.size()]);
    w.exec();
}
