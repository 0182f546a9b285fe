/*
 * Lists sales by day or by month, with a row also for steps without sales. A query runs two
 * grouped selects, one over the movement lines for quantity, amount and cost and one over the
 * document heads for amounts and tenders, and joins them in memory on the date text that key()
 * cuts out in SQL. The rows then feed the footer count, the line chart and the detail, in that
 * order. Both selects read either the summary rows or the tables themselves, as
 * reports::readSummaries says.
 */
#include "TF_s_xsrb.h"

#include "SalesSql.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/queries/TF_p_jjfx_tb.h"
#include "client_shell/U_Public_Dates.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QScrollArea>

using tp::FieldType;
using U_Public::QuotedStr;

namespace {

TQueryForm::Setup xsrbSetup(TF_s_xsrb::Span span)
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    const bool day = span == TF_s_xsrb::Span::Day;
    s.form = day ? QStringLiteral("F_s_xsrb") : QStringLiteral("F_s_xsyb");
    s.caption = day ? QStringLiteral("销售日报") : QStringLiteral("销售月报");
    s.detailExport = false;
    s.criteria = TQueryForm::Dates;
    return s;
}

// the document figures, by summary field and the head's column summed
const QList<QPair<const char*, const char*>> kHeadSums{
    {"ysje", "YS_je"}, {"ssje", "SS_je"}, {"yhje", "YH_je"}, {"yfkje", "yfk_je"}, {"qkje", "YS_je-SS_je-YH_je-yfk_je"},
    {"xj", "FK_Xj"},   {"czk", "FK_czk"}, {"xyk", "FK_xyk"}, {"djq", "FK_djq"},   {"jf", "FK_jf"},
    {"wx", "FK_wx"},   {"zfb", "FK_zfb"}, {"qt", "FK_qt1"}};



} // namespace

TF_s_xsrb::TF_s_xsrb(Span span, QWidget* parent) : TQueryForm(xsrbSetup(span), parent), m_span(span)
{
    // Index 0 stands for no operator condition, which is how op() in runQuery reads it, so the
    // names loaded below have to follow behind this entry.
    AdvComboBox1 = addComboCriterion("AdvComboBox1", QStringLiteral("操作员："), {QStringLiteral("所有操作员")});
    {
        QComboBox names;
        U_Public::Load_Czy(&names);
        for (int i = 0; i < names.count(); ++i) AdvComboBox1->addItem(names.itemText(i));
        AdvComboBox1->setCurrentIndex(0);
    }
    if (span == Span::Month) {
        // the monthly period menu: this month, last month, this year, everything
        PopupMenu1->clear();
        // period is kept by value in the slot and called on each click, so the dates follow the
        // day of the click and not the day the form was opened.
        auto item = [this](const char* name, const QString& text, std::function<std::pair<QDate, QDate>()> period) {
            QAction* a = PopupMenu1->addAction(text);
            a->setObjectName(QString::fromLatin1(name));
            connect(a, &QAction::triggered, this, [this, period] {
                const auto [from, to] = period();
                DateTimePicker1->setDate(from);
                DateTimePicker2->setDate(to);
                Query();
            });
        };
        // Today at both ends is enough, because runQuery widens the dates to whole months:
        // 2024-03-15 twice becomes 2024-03-01 up to but not including 2024-04-01.
        item("N1", QStringLiteral("本月"), [] { return std::pair{QDate::currentDate(), QDate::currentDate()}; });
        // addMonths keeps to the end of a shorter month, so 2024-03-31 gives 2024-02-29 and not a
        // day in March.
        item("N2", QStringLiteral("上月"), [] {
            const QDate d = QDate::currentDate().addMonths(-1);
            return std::pair{d, d};
        });
        item("N3", QStringLiteral("本年"), [] { return std::pair{QDate(QDate::currentDate().year(), 1, 1), QDate::currentDate()}; });
        item("N20", QStringLiteral("所有"), [] { return std::pair{U_Public::Select_Date_Range(7, QDate::currentDate())->start, QDate::currentDate()}; });
    }

    const int t = addTab(setup().caption, QStringLiteral("DBGridEh1"), QStringLiteral("ClientDataSet1"));
    QList<tp::FieldDef> fields{{"rq", FieldType::String, 20}, {"xssl", FieldType::Float}, {"xsje", FieldType::Currency},
                               {"xslr", FieldType::Currency}, {"xscb", FieldType::Currency}};
    // The names in kHeadSums serve as dataset fields here, as column aliases in the head select
    // and as grid columns below, so an entry added there reaches all three.
    for (const auto& [f, c] : kHeadSums) fields.append({f, FieldType::Currency});
    declareSummary(t, fields);
    QList<GridColumn> cols{{"rq", "日期", 90},
                           {"xssl", "销售数量", 70, FooterValueType::Sum},
                           {"xsje", "销售金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                           {"xscb", "销售成本", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                           {"xslr", "销售利润", 90, FooterValueType::Sum, {}, ColumnKind::Money}};
    // Paired with kHeadSums by position, 13 of each. An entry added to that list needs its title
    // at the same place here, or the loop below reads past the end of the array.
    const char* titles[] = {"应收金额", "实收金额", "优惠金额", "预付款支付", "欠款金额", "现金支付", "储值卡支付",
                            "银行卡支付", "代金券支付", "积分支付", "微信支付", "支付宝支付", "扫码支付"};
    QList<GridColumn> money;
    for (int i = 0; i < kHeadSums.size(); ++i)
        money.append({kHeadSums[i].first, titles[i], 80, FooterValueType::Sum, {}, ColumnKind::Money});
    // The swap comes after the titles are paired, and its indexes 3 and 4 are the places of yfkje
    // and qkje in kHeadSums, so they change if that list is reordered.
    money.swapItemsAt(3, 4); // 欠款金额 before 预付款支付
    grid(t)->setColumns(cols + money);
    showCount();
    addDetail(t, QStringLiteral("当前日期："), QString(), QStringLiteral("DBGridEh4"), QStringLiteral("CDS_Mx"));
    detailGrid(t)->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                               {"Date_Time", "日期", 130, FooterValueType::Count},
                               {"DW_Name", "客户名称", 120},
                               {"W_Name", "仓库名称", 80},
                               {"P_ID", "商品编码", 90},
                               {"P_Name", "商品名称", 140},
                               {"T_P_Unit", "单位", 40},
                               {"dj", "单价", 70, FooterValueType::None, {}, ColumnKind::Money},
                               {"dzl", "折扣率", 50},
                               {"sl", "销售数量", 70, FooterValueType::Sum},
                               {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                               {"bz", "备注", 120}});
    detailGrid(t)->setFrozenCols(2);

    // the chart page holds a line chart of the period instead of the bars
    const bool day = span == Span::Day;
    addChart(t, QStringLiteral("Chart1"), day ? QStringLiteral("销售日报图表") : QStringLiteral("销售月报图表"),
             QStringLiteral("Series1"), QStringLiteral("rq"), QStringLiteral("xsje"), QStringLiteral("xslr"));
    chartByAmount(t)->setText(QStringLiteral("按销售总额显示"));
    chartByQuantity(t)->setText(QStringLiteral("按销售利润显示"));
    // This drops every connection from the signal to this form, so it has to come before the
    // connect that follows, or the new one would go as well.
    disconnect(chartByAmount(t), &QRadioButton::toggled, this, nullptr);
    connect(chartByAmount(t), &QRadioButton::toggled, this, [this] { fillLine(); });
    QWidget* chartPage = notebook(t)->widget(1);
    if (auto* bars = chartPage->findChild<QScrollArea*>()) bars->hide(); // the bar chart in its scroll
    fillLine();
    finishSetup();
}

// Ten characters keep the day and seven the month: 2024-03-15 08:30:00 becomes 2024-03-15 or
// 2024-03. The result has to equal the text runQuery builds with toString for its rows, and
// runDetail parses that text back into a date.
QString TF_s_xsrb::key(const QString& column) const
{
    return QStringLiteral("substring(%1,1,%2)").arg(column).arg(m_span == Span::Day ? 10 : 7);
}

// Both selects fill local datasets before the shown one is touched, so a failed select or a
// reversed period leaves the former rows in place.
void TF_s_xsrb::runQuery(int tab)
{
    const QDate d1 = DateTimePicker1->date(), d2 = DateTimePicker2->date();
    if (d1 > d2) {
        tp::Msg::Info(QStringLiteral("开始日期不能大于截止日期！"));
        return;
    }
    const bool day = m_span == Span::Day;
    // the whole months of the monthly report, as a range over the date text for its index
    const QDate from = day ? d1 : QDate(d1.year(), d1.month(), 1);
    // after is the first day no longer included. Comparing with < takes in the times of the last
    // day: for 2024-01-20 to 2024-03-05 by month the range is 2024-01-01 to before 2024-04-01, and
    // 2024-03-31 18:00:00 still falls inside.
    const QDate after = day ? d2.addDays(1) : QDate(d2.year(), d2.month(), 1).addMonths(1);
    auto period = [&](const QString& column) {
        return QStringLiteral(" and %1>=%2 and %1<%3")
            .arg(column, QuotedStr(from.toString(QStringLiteral("yyyy-MM-dd"))), QuotedStr(after.toString(QStringLiteral("yyyy-MM-dd"))));
    };
    // The operator's name is joined on after the arg() calls of the selects below, so a percent
    // sign in it is not taken for a placeholder.
    auto op = [this](const QString& column) {
        return AdvComboBox1->currentIndex() > 0 ? QStringLiteral(" and %1=%2").arg(column, QuotedStr(AdvComboBox1->currentText())) : QString();
    };

    tp::ClientDataSet moves, heads;
    // the day rows of the summaries serve every period and operator
    const bool sums = reports::readSummaries;
    const QString mk = key(sums ? QStringLiteral("s.Sum_Day") : QStringLiteral("StockChange.Date_Time"));
    // Either way the result has the columns rq, xsje, xssl and xscb. summaryRows takes the last
    // day itself, hence after less one day, while period() works with the open end.
    const QString moveSql =
        sums ? QStringLiteral("select %1 as rq,%2 as xsje,sum(s.sl) as xssl,%3 as xscb from %4 where s.zt in (4,5)")
                       .arg(mk, reports::summaryMoney(QStringLiteral("je")), reports::summaryMoney(QStringLiteral("cb")),
                            reports::summaryRows(reports::Level::Staff, from, after.addDays(-1))) +
                   op(QStringLiteral("s.U_Name"))
             : QStringLiteral("select %1 as rq,sum(StockChange.dj*StockChange.sl*StockChange.dzl) as xsje,"
                              "sum(StockChange.sl) as xssl,sum(StockChange.cb*StockChange.sl) as xscb "
                              "from StockChange where StockChange.zt in (4,5)")
                       .arg(mk) +
                   period(QStringLiteral("StockChange.Date_Time")) + op(QStringLiteral("StockChange.U_Name"));
    if (!U_Public::Select_SQL(moveSql + QStringLiteral(" group by ") + mk, moves)) return;
    const QString hk = key(sums ? QStringLiteral("s.Sum_Day") : QStringLiteral("PJ_CK.Date_Time"));
    QString headCols;
    // qkje is worked out inside the sum: YS_je 100, SS_je 60, YH_je 5 and yfk_je 10 leave 25 owed.
    for (const auto& [f, c] : kHeadSums)
        headCols += QStringLiteral(",%1 as %2").arg(sums ? reports::summaryMoney(QString::fromLatin1(c)) : QStringLiteral("sum(%1)").arg(QString::fromLatin1(c)),
                                                    QString::fromLatin1(f));
    // The heads are summed on their own, as joining them to their lines would count a document's
    // amounts once per line.
    const QString headSql =
        sums ? QStringLiteral("select %1 as rq").arg(hk) + headCols + QStringLiteral(" from ") +
                   reports::summaryRows(reports::Level::Head, from, after.addDays(-1)) + QStringLiteral(" where s.Dj_zt in (1,2)") +
                   op(QStringLiteral("s.U_Name"))
             : QStringLiteral("select %1 as rq").arg(hk) + headCols + QStringLiteral(" from PJ_CK where PJ_CK.Dj_zt in (1,2)") +
                   period(QStringLiteral("PJ_CK.Date_Time")) + op(QStringLiteral("PJ_CK.U_Name"));
    if (!U_Public::Select_SQL(headSql + QStringLiteral(" group by ") + hk, heads)) return;

    // one row per day or month of the period, the two results looked up by their key
    const QHash<QString, int> m = reports::rowsBy(moves, QStringLiteral("rq")), h = reports::rowsBy(heads, QStringLiteral("rq"));
    tp::ClientDataSet& s = *dataSet(tab);
    s.setIndexName(QString());
    if (s.Active()) s.Close();
    s.CreateDataSet();
    // thousands of days over "所有": the rows made as one packet, laid out once
    tp::DataPacket rows;
    rows.fields = s.fields();
    const auto at = [&](const char* f) { return rows.indexOf(QLatin1StringView(f)); };
    const int rqAt = at("rq"), slAt = at("xssl"), jeAt = at("xsje"), cbAt = at("xscb"), lrAt = at("xslr");
    const int mSl = moves.FieldIndex(QStringLiteral("xssl")), mJe = moves.FieldIndex(QStringLiteral("xsje")), mCb = moves.FieldIndex(QStringLiteral("xscb"));
    QList<QPair<int, int>> headAt; // dataset column, heads column
    for (const auto& [f, c] : kHeadSums) headAt.append({at(f), heads.FieldIndex(QString::fromLatin1(f))});
    // Each row starts as zeros, so a day found in only one result, or in neither, shows 0 and not
    // an empty cell; rq is overwritten at once.
    QList<QVariant> empty(rows.fieldCount(), 0.0);
    // over "所有" the rows start at the first day (month) holding data, not at every empty one since 2000
    QDate start = from;
    if (from <= U_Public::Select_Date_Range(7, QDate::currentDate())->start) {
        QString first;
        // The hashes have no order, so the smallest key is searched for in both. Year-first date
        // text sorts like the dates. With no keys at all the date is invalid and start stays at
        // from.
        for (const QHash<QString, int>* keys : {&m, &h})
            for (auto it = keys->constBegin(); it != keys->constEnd(); ++it)
                if (first.isEmpty() || it.key() < first) first = it.key();
        const QDate d = QDate::fromString(day ? first : first + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid() && d > from) start = d;
    }
    // In the monthly report d is on the 1st each time, so addMonths moves on by exactly one month
    // and no month is skipped or repeated.
    for (QDate d = start; d < after; d = day ? d.addDays(1) : d.addMonths(1)) {
        const QString rq = d.toString(day ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM"));
        QList<QVariant> row = empty;
        row[rqAt] = rq;
        if (const auto it = m.constFind(rq); it != m.constEnd()) {
            const double je = reports::cellNumber(moves.cellAt(*it, mJe)), cb = reports::cellNumber(moves.cellAt(*it, mCb));
            row[slAt] = reports::cellNumber(moves.cellAt(*it, mSl));
            row[jeAt] = je;
            row[cbAt] = cb;
            // Profit is taken from the two sums and not queried: 120 sold at a cost of 80 gives
            // 40.
            row[lrAt] = je - cb;
        }
        if (const auto it = h.constFind(rq); it != h.constEnd())
            for (const auto& [f, c] : headAt) row[f] = reports::cellNumber(heads.cellAt(*it, c));
        rows.appendRow(row);
    }
    s.LoadFromPacket(rows);
    showCount();
    fillLine();
    showDetail(tab);
}

// The row's own date text gives the range, so 2024-02 reads from 2024-02-01 to before 2024-03-01.
// The totals query carries no operator condition, just like the lines, so that both cover the same
// rows.
void TF_s_xsrb::runDetail(int tab)
{
    const QString rq = dataSet(tab)->FieldByName(QStringLiteral("rq")).AsString();
    detailNumber(tab)->setText(rq);
    // the lines of every operator of that day or month
    const QDate first = QDate::fromString(m_span == Span::Day ? rq : rq + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const QDate after = m_span == Span::Day ? first.addDays(1) : first.addMonths(1);
    loadDetailPages(tab,
                    QStringLiteral("select StockChange.Auto_ID,StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,PartBasic.P_Name,"
                                   "StockChange.T_P_Unit,StockChange.Dj,StockChange.sl,StockChange.dj*StockChange.sl*StockChange.dzl as zje,"
                                   "StockChange.dzl,StockChange.Date_Time,StockChange.U_Name,StockChange.W_Name,StockChange.DW_Name,"
                                   "StockChange.Personnel_Name,StockChange.Compare_ZW,StockChange.bz"),
                    // the kinds tested on the day's rows, not read from the kind index (every sale; SqlFunctions.h)
                    QStringLiteral(" from StockChange join PartBasic on StockChange.P_ID=PartBasic.P_ID where unindexed(StockChange.zt) in (4,5)"
                                   " and StockChange.Date_Time>=%1 and StockChange.Date_Time<%2")
                        .arg(QuotedStr(first.toString(QStringLiteral("yyyy-MM-dd"))), QuotedStr(after.toString(QStringLiteral("yyyy-MM-dd")))),
                    reports::readSummaries ? QStringLiteral("select sum(s.n) as n,sum(s.sl) as sl,%1 as zje from %2 where s.zt in (4,5)")
                                                 .arg(reports::summaryMoney(QStringLiteral("je")),
                                                      reports::summaryRows(reports::Level::Staff, first, after.addDays(-1)))
                                           : QString());
}

void TF_s_xsrb::showCount()
{
    // the date column's footer is one text: "记录数：" and the number of rows
    const tp::ClientDataSet& s = *dataSet(0);
    grid(0)->setFooter(QStringLiteral("rq"), FooterValueType::StaticText,
                       QStringLiteral("记录数：") + QString::number(s.Active() ? s.RecordCount() : 0));
}

void TF_s_xsrb::fillLine()
{
    // a new window each time: the line chart window has no clearing of its points
    QWidget* page = notebook(0)->widget(1);
    // Deleting the chart also takes it out of the page and its layout. A pointer got from
    // lineChart() is therefore good only until the next query or change of radio button.
    delete m_line;
    m_line = new TF_p_jjfx_tb(page);
    // As a plain child widget without size limits the chart window sits inside the page's layout
    // instead of opening on its own.
    m_line->setWindowFlags(Qt::Widget);
    m_line->setMinimumSize(0, 0);
    m_line->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_line->setWindowTitle(QString());
    m_line->setTitle(setup().caption + QStringLiteral("图表"));
    // addWidget with a stretch needs the box layout type, so the chart page must keep a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(page->layout())->addWidget(m_line, 1);
    tp::BusyCursor busy;
    tp::ClientDataSet& s = *dataSet(0);
    if (!s.Active()) return;
    const int label = s.FieldIndex(QStringLiteral("rq"));
    const int value = s.FieldIndex(chartByAmount(0)->isChecked() ? QStringLiteral("xsje") : QStringLiteral("xslr"));
    QList<TF_p_jjfx_tb::Point> points;
    points.reserve(s.RecordCount());
    // The values of ys are used in turn and start again when there are more rows than entries.
    for (int r = 0; r < s.RecordCount(); ++r)
        points.append({s.cellAt(r, label).toString(), reports::cellNumber(s.cellAt(r, value)), U_Public::ys[size_t(r) % U_Public::ys.size()]});
    m_line->addPoints(points);
}
