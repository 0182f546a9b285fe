/*
 * Lists purchase receipt lines and draws the prices of one goods from them as a line chart.
 * runQuery fills CDS_DJ, and priceTrend works purely on those loaded rows, so the chart covers
 * exactly the period and filters of the last query and costs no further trip to the server. The
 * toolbar button and a double click on the grid both lead to priceTrend.
 */
#include "TF_p_jjfx.h"

#include "ReportSql.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/queries/TF_p_jjfx_tb.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

namespace {

TQueryForm::Setup jjfxSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_p_jjfx");
    s.caption = QStringLiteral("商品进价分析");
    s.criteria = TQueryForm::Dates | TQueryForm::Text | TQueryForm::Category;
    // Layout saving and the column chooser are switched off together; the grid's context menu is
    // disabled to match in the constructor.
    s.keepLayouts = false;
    s.columnChooser = false;
    return s;
}

} // namespace

TF_p_jjfx::TF_p_jjfx(QWidget* parent) : TQueryForm(jjfxSetup(), parent)
{
    SpeedButton_Trend = toolButton("SpeedButton_Trend", QStringLiteral("价格走势"));
    connect(SpeedButton_Trend, &QPushButton::clicked, this, &TF_p_jjfx::priceTrend);
    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh3"), QStringLiteral("CDS_DJ"));
    CDS_DJ = dataSet(t);
    DBGridEh* g = grid(t);
    g->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                   {"Date_Time", "日期", 130, FooterValueType::Count},
                   {"DW_Name", "供货商名称", 120},
                   {"W_Name", "仓库名称", 80},
                   {"P_ID", "商品编码", 90},
                   {"P_Name", "商品名称", 140},
                   {"T_P_Unit", "单位", 40},
                   {"dj", "进价", 80, FooterValueType::None, {}, ColumnKind::Money},
                   {"sl", "进货数量", 70, FooterValueType::Sum},
                   {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money}});
    g->setFrozenCols(2);
    g->setContextMenuPolicy(Qt::NoContextMenu); // no column chooser, no layout
    connect(g, &QAbstractItemView::doubleClicked, this, &TF_p_jjfx::priceTrend);
    finishSetup();
}

void TF_p_jjfx::runQuery(int)
{
    QString sql = QStringLiteral("select StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,PartBasic.P_Name,StockChange.T_P_Unit,"
                                 "StockChange.Dj,StockChange.sl,StockChange.dj*StockChange.sl as zje,StockChange.Date_Time,StockChange.U_Name,"
                                 "StockChange.W_Name,StockChange.DW_Name,StockChange.T_P_TM,PartBasic.P_Address,StockChange.Personnel_Name,"
                                 "PartBasic.P_tm,PartBasic.P_Unit,PartBasic.P_Type,PartBasic.P_Brand,PartBasic.P_RetailPrice,"
                                 "PartBasic.P_Member_Price") +
                  reports::movementsFrom() + QStringLiteral(" and StockChange.zt=2") + periodFilter(QStringLiteral("StockChange.Date_Time")) +
                  categoryFilter(QStringLiteral("PartBasic.P_Specifications"));
    // The text is matched against goods code, name, short name and P_Tm. The condition is added
    // only when something was typed.
    if (!textBlank())
        sql += QStringLiteral(" and ") + textMatches({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"),
                                                     QStringLiteral("PartBasic.P_NameShort"), QStringLiteral("PartBasic.P_Tm")});
    // in date order, so that the price trend runs from the first receipt to the last
    U_Public::Select_SQL(sql + QStringLiteral(" order by StockChange.Date_Time"), *CDS_DJ);
}

// Charts the goods of the current row. An unopened or empty list is left at once, since there is
// no current row to take the goods from.
void TF_p_jjfx::priceTrend()
{
    if (!CDS_DJ->Active() || CDS_DJ->IsEmpty()) return;
    TF_p_jjfx_tb w(this);
    w.setTitle(QStringLiteral("进价走势图(商品名称：") + CDS_DJ->FieldByName(QStringLiteral("P_Name")).AsString() + QLatin1Char(')'));
    const QString goods = CDS_DJ->FieldByName(QStringLiteral("P_ID")).AsString();
    // Column positions are looked up once, so the loop can read cells by row and column without
    // moving the current record.
    const int id = CDS_DJ->FieldIndex(QStringLiteral("P_ID")), date = CDS_DJ->FieldIndex(QStringLiteral("Date_Time")),
              price = CDS_DJ->FieldIndex(QStringLiteral("dj"));
    // the rows in the list's order (the server's, or the column last clicked); the current row stays
    QList<TF_p_jjfx_tb::Point> points;
    for (int r = 0; r < CDS_DJ->RecordCount(); ++r) {
        // The list may hold many goods; only rows with the code of the current one become points.
        if (CDS_DJ->cellAt(r, id).toString() != goods) continue;
        const QVariant v = CDS_DJ->cellAt(r, price);
        // Currency is a custom type in the QVariant and needs unwrapping; a null price becomes 0.
        const double x = v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
        // The first ten characters are the date without the time, 2024-03-05 for instance. The
        // colour index is the number of points so far, modulo the palette size: with 12 colours
        // the 13th point takes the first colour again.
        points.append({CDS_DJ->cellAt(r, date).toString().left(10), x, U_Public::ys[points.size() % U_Public::ys.size()]});
    }
    w.addPoints(points);
    // exec() blocks until the chart is closed, so the window can live on the stack.
    w.exec();
}
