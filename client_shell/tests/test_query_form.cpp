// The query window base without a server: the filter texts a configuration builds its statements
// from, the quick date menu and the fold of grouped rows into a summary.
#include "client_shell/queries/QueryForm.h"
#include "client_shell/queries/ChartMarks.h"
#include "client_shell/tests/chart_view_support.h"
#include "client_shell/queries/TF_p_jjfx_tb.h"
#include "client_shell/tests/test_shell_support.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QFontMetricsF>
#include <cmath>

using shelltest::ChartText;
using shelltest::categoryLabels;

namespace {

class TestQuery : public TQueryForm {
public:
    explicit TestQuery(unsigned criteria) : TQueryForm(setupOf(criteria))
    {
        addTab(QStringLiteral("一"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_1"));
        finishSetup();
    }
    int runs = 0;

protected:
    void runQuery(int) override { ++runs; }

private:
    static Setup setupOf(unsigned criteria)
    {
        Setup s;
        s.form = QStringLiteral("F_Test_Query");
        s.caption = QStringLiteral("测试");
        s.criteria = criteria;
        return s;
    }
};

class QueryForm : public ::testing::Test {
protected:
    void SetUp() override { shelltest::resetSession(); }
    tp::MessageRecorder boxes; // nothing may ask the (absent) server
};

} // namespace

TEST_F(QueryForm, FiltersQuoteWhatWasTypedAndChosen)
{
    U_Public::Ware_Name = QStringList{QStringLiteral("甲'库"), QStringLiteral("乙库")};
    TestQuery f(TQueryForm::Dates | TQueryForm::Text | TQueryForm::Warehouse);
    f.DateTimePicker1->setDate(QDate(2024, 3, 1));
    f.DateTimePicker2->setDate(QDate(2024, 3, 31));
    EXPECT_EQ(f.periodFilter("Date_Time"), QStringLiteral(" and Date_Time>='2024-03-01' and Date_Time<'2024-04-01'"));
    EXPECT_EQ(f.warehouseFilter("W_Name"), QStringLiteral(" and W_Name in ('甲''库','乙库')"));
    f.AdvComboBox_ck->setCurrentIndex(1);
    EXPECT_EQ(f.warehouseFilter("W_Name"), QStringLiteral(" and W_Name='甲''库'"));
    EXPECT_EQ(f.branchFilter("Chain_ID"), QString()); // not a criterion of this form
    EXPECT_TRUE(f.textBlank());
    f.AdvEdit_cx->setText(QStringLiteral(" 5%_'a "));
    EXPECT_EQ(f.textMatches({"id", "bz"}), QStringLiteral("(id like '%5\\%\\_''a%' escape '\\' or bz like '%5\\%\\_''a%' escape '\\')"));
    // no warehouse of the operator: nothing matches
    U_Public::Ware_Name.clear();
    TestQuery none(TQueryForm::Warehouse);
    EXPECT_EQ(none.warehouseFilter("W_Name"), QStringLiteral(" and W_Name in ('无')"));
}

TEST_F(QueryForm, QuickDateMenuSetsThePeriodAndRuns)
{
    TestQuery f(TQueryForm::Dates);
    QStringList items;
    QAction* all = nullptr;
    for (QAction* a : f.PopupMenu1->actions()) {
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->text() == QStringLiteral("所有")) all = a;
    }
    EXPECT_EQ(items, (QStringList{"今天", "昨天", "前天", "-", "本周", "上周", "本月", "上月", "-", "所有"}));
    ASSERT_TRUE(all);
    all->trigger();
    EXPECT_EQ(f.DateTimePicker1->date(), QDate(2000, 1, 1));
    EXPECT_EQ(f.DateTimePicker2->date(), QDate::currentDate());
    EXPECT_EQ(f.runs, 1);
    f.AdvEdit_cx->setText(QStringLiteral("x"));
    emit f.AdvEdit_cx->returnPressed();
    EXPECT_EQ(f.runs, 2);
}

TEST_F(QueryForm, FoldAddsPlusKindsAndTakesMinusKindsOff)
{
    tp::ClientDataSet src;
    src.addFieldDef(QStringLiteral("k"), tp::FieldType::String, 20);
    src.addFieldDef(QStringLiteral("zt"), tp::FieldType::Integer);
    src.addFieldDef(QStringLiteral("sl"), tp::FieldType::Float);
    src.addFieldDef(QStringLiteral("je"), tp::FieldType::Float);
    src.CreateDataSet();
    const QList<std::tuple<QString, int, double, double>> rows{
        {"配件", 5, -2, -20}, {"手机", 4, 3, 300}, {"配件", 4, 5, 50}, {"手机", 9, 7, 70}, {"手机", 5, -1, -100}};
    for (const auto& [k, zt, sl, je] : rows) {
        src.Append();
        src.FieldByName(QStringLiteral("k")).setAsString(k);
        src.FieldByName(QStringLiteral("zt")).setAsInteger(zt);
        src.FieldByName(QStringLiteral("sl")).setAsFloat(sl);
        src.FieldByName(QStringLiteral("je")).setAsFloat(je);
        src.Post();
    }
    tp::ClientDataSet dst;
    dst.addFieldDef(QStringLiteral("splx"), tp::FieldType::String, 50);
    for (const char* f : {"a", "b", "c", "d", "e", "g"}) dst.addFieldDef(QString::fromLatin1(f), tp::FieldType::Float);
    TQueryForm::Fold(src, dst, {"k", "zt", "sl", "je", 4, 5, "splx", "a", "b", "c", "d", "e", "g"});
    ASSERT_EQ(dst.RecordCount(), 2);
    // first met with a return: sales 0, negative totals until the sale comes
    struct Want {
        QString key;
        double a, b, c, d, e, g;
    };
    const QList<Want> want{{"配件", 5, 50, 2, 20, 3, 30}, {"手机", 3, 300, 1, 100, 2, 200}};
    for (int r = 0; r < want.size(); ++r) {
        dst.setRecNo(r + 1);
        const Want& w = want[r];
        EXPECT_EQ(dst.FieldByName("splx").AsString(), w.key);
        const double got[] = {dst.FieldByName("a").AsFloat(), dst.FieldByName("b").AsFloat(), dst.FieldByName("c").AsFloat(),
                              dst.FieldByName("d").AsFloat(), dst.FieldByName("e").AsFloat(), dst.FieldByName("g").AsFloat()};
        const double exp[] = {w.a, w.b, w.c, w.d, w.e, w.g};
        for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(got[i], exp[i]) << w.key.toStdString() << " column " << i;
    }
}

namespace {

// Grouped rows (key, kind, quantity, amount, name) as a summary query returns them.
void grouped(tp::ClientDataSet& src, const QList<std::tuple<QString, int, double, double, QString>>& rows)
{
    src.addFieldDef(QStringLiteral("k"), tp::FieldType::String, 20);
    src.addFieldDef(QStringLiteral("zt"), tp::FieldType::Integer);
    src.addFieldDef(QStringLiteral("sl"), tp::FieldType::Float);
    src.addFieldDef(QStringLiteral("je"), tp::FieldType::Float);
    src.addFieldDef(QStringLiteral("mc"), tp::FieldType::String, 20);
    src.CreateDataSet();
    for (const auto& [k, zt, sl, je, mc] : rows) {
        src.Append();
        src.FieldByName(QStringLiteral("k")).setAsString(k);
        src.FieldByName(QStringLiteral("zt")).setAsInteger(zt);
        src.FieldByName(QStringLiteral("sl")).setAsFloat(sl);
        src.FieldByName(QStringLiteral("je")).setAsFloat(je);
        src.FieldByName(QStringLiteral("mc")).setAsString(mc);
        src.Post();
    }
}

// The summary rows in view order: key, name and the six sums.
QStringList summary(tp::ClientDataSet& t)
{
    QStringList out;
    for (int r = 0; r < t.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.FieldCount(); ++c) {
            const QVariant v = t.cellAt(r, c);
            cells << (v.metaType() == QMetaType::fromType<tp::Currency>() ? QString::number(v.value<tp::Currency>().toDouble()) : v.toString());
        }
        out << cells.join(u' ');
    }
    return out;
}

void summaryTarget(tp::ClientDataSet& t)
{
    t.addFieldDef(QStringLiteral("key"), tp::FieldType::String, 20);
    t.addFieldDef(QStringLiteral("name"), tp::FieldType::String, 20);
    for (const char* f : {"insl", "inje", "thsl", "thje", "zsl", "zje"})
        t.addFieldDef(QString::fromLatin1(f), QByteArray(f).endsWith("je") ? tp::FieldType::Currency : tp::FieldType::Float);
}

} // namespace

// The in/return rule (sizes as the purchase summaries read them) and the signed rule (quantities
// and amounts signed by the rows, as the sales summaries read them), over one table of cases.
TEST_F(QueryForm, FoldRulesKeyExactlySkipOtherKindsAndOrderByNetAmount)
{
    using Rows = QList<std::tuple<QString, int, double, double, QString>>;
    TQueryForm::FoldRule inReturn = TQueryForm::inReturnRule("k", "key", 2, 3, {"insl", "inje"}, {"thsl", "thje"});
    inReturn.copy = {{"name", "mc"}};
    TQueryForm::FoldRule signedRule;
    signedRule.key = "k";
    signedRule.kind = "zt";
    signedRule.targetKey = "key";
    signedRule.copy = {{"name", "mc"}};
    signedRule.terms[4] = {{"insl", "sl"}, {"inje", "je"}, {"zsl", "sl"}, {"zje", "je"}};
    signedRule.terms[5] = {{"thsl", "sl", -1}, {"thje", "je", -1}, {"zsl", "sl"}, {"zje", "je"}};
    const struct {
        const char* what;
        const TQueryForm::FoldRule* rule;
        Rows rows;
        QStringList want; // key name insl inje thsl thje zsl zje, largest net amount first
    } cases[] = {
        {"in only", &inReturn, {{"A", 2, 3, 300, "甲"}}, {"A 甲 3 300 0 0 3 300"}},
        {"return only: net negative", &inReturn, {{"A", 3, 2, 200, "甲"}}, {"A 甲 0 0 2 200 -2 -200"}},
        {"mixed, the name from the row that made it", &inReturn,
         {{"A", 3, 1, 100, "甲退"}, {"A", 2, 10, 1000, "甲"}}, {"A 甲退 10 1000 1 100 9 900"}},
        {"a key seen twice, keys case-sensitive", &inReturn,
         {{"a", 2, 1, 10, "小"}, {"A", 2, 1, 50, "大"}, {"a", 2, 2, 20, "小"}}, {"A 大 1 50 0 0 1 50", "a 小 3 30 0 0 3 30"}},
        {"an unknown kind skipped", &inReturn, {{"A", 9, 5, 500, "甲"}, {"B", 2, 1, 1, "乙"}}, {"B 乙 1 1 0 0 1 1"}},
        {"signed: a return shown positive, nets summed", &signedRule,
         {{"A", 4, 5, 500, "甲"}, {"A", 5, -2, -200, "甲"}, {"B", 5, -1, -50, "乙"}, {"B", 7, 9, 9, "乙"}},
         {"A 甲 5 500 2 200 3 300", "B 乙 0 0 1 50 -1 -50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tp::ClientDataSet src, t;
        grouped(src, c.rows);
        summaryTarget(t);
        TQueryForm::Fold(src, t, *c.rule);
        EXPECT_EQ(summary(t), c.want);
        if (!t.IsEmpty()) {
            EXPECT_EQ(t.IndexName(), "px");
            EXPECT_EQ(t.RecNo(), 1) << "the largest net amount is current";
        }
        // a second fold starts afresh, also after a title click's sort
        t.setIndexFieldNames("key");
        TQueryForm::Fold(src, t, *c.rule);
        EXPECT_EQ(summary(t), c.want);
    }
    // an empty answer: an empty summary without index
    tp::ClientDataSet none, t;
    grouped(none, {});
    summaryTarget(t);
    TQueryForm::Fold(none, t, inReturn);
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.IndexName(), "");
}

// The line chart window: every point stays in the series, equal dates stay two marks, and the
// axis marks as many points as the plot's width shows whole and clear of each other (about sixty
// at most), from the start and the last point always.
TEST(LineChart, KeepsEveryPointAndThinsItsMarks)
{
    for (const int count : {3, 60, 61, 9862}) {
        SCOPED_TRACE(count);
        TF_p_jjfx_tb w;
        QList<TF_p_jjfx_tb::Point> points;
        for (int i = 0; i < count; ++i) points.append({i < 2 ? QStringLiteral("2026-03-01") : QString::number(i), double(i), QColor()});
        w.addPoints(points);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.BarSeries2->count(), count);
        EXPECT_EQ(w.Markers->count(), count);
        EXPECT_EQ(w.labels().size(), count);
        auto* x = qobject_cast<QCategoryAxis*>(w.Chart3->axes(Qt::Horizontal).value(0));
        ASSERT_TRUE(x);
        const QStringList marks = x->categoriesLabels();
        ASSERT_GE(marks.size(), 2);
        EXPECT_LE(marks.size(), 61);
        EXPECT_LE(x->endValue(marks.first()), 1) << "the start is marked";
        EXPECT_EQ(x->endValue(marks.last()), count - 1) << "the last point is marked";
        // each mark shows whole, clear of the next one, inside the chart
        const QList<ChartText> shown = categoryLabels(*w.Chart3);
        EXPECT_EQ(shown.size(), marks.size());
        for (int k = 0; k < shown.size(); ++k) {
            EXPECT_EQ(shown[k].text, marks.value(k));
            EXPECT_TRUE(w.Chart3->rect().contains(shown[k].rect)) << shown[k].text.toStdString();
            if (k > 0) EXPECT_FALSE(shown[k].rect.intersects(shown[k - 1].rect)) << shown[k].text.toStdString();
        }
    }
    TF_p_jjfx_tb one;
    one.addPoint(QStringLiteral("a"), 1);
    one.addPoint(QStringLiteral("a"), 2);
    EXPECT_EQ(one.values(), (QList<double>{1, 2}));
    EXPECT_EQ(qobject_cast<QCategoryAxis*>(one.Chart3->axes(Qt::Horizontal).value(0))->count(), 2) << "equal labels, two marks";
}

// Forty-eight days of profits, some negative, as the daily report draws them: every point's marker
// inside the plot, every point's value in a box of its own with two decimals, standing clear of
// every marker and of the other boxes, inside the chart; rectangles for markers.
TEST(LineChart, MarksEveryPointReadablyInsideThePlot)
{
    TF_p_jjfx_tb w;
    QList<TF_p_jjfx_tb::Point> points;
    QStringList expected;
    for (int d = 0; d < 48; ++d) {
        const double v = d == 17 ? -120.5 : d == 30 ? 54.7544 : 300 + 250 * std::sin(d / 3.0) + d * 0.125;
        points.append({QDate(2026, 10, 1).addDays(d).toString("yyyy-MM-dd"), v, QColor()});
        expected << QString::number(v, 'f', 2);
    }
    w.addPoints(points);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Markers->markerShape(), QScatterSeries::MarkerShapeRectangle);
    ASSERT_TRUE(w.Marks);
    EXPECT_EQ(w.Marks->texts(), expected);
    EXPECT_TRUE(w.Marks->texts().contains("54.75"));
    const QRectF plot = w.Chart3->plotArea();
    const QRectF chart = w.Chart3->rect();
    QList<QRectF> markers;
    for (const QPointF& p : w.BarSeries2->points()) {
        const QPointF at = w.Chart3->mapToPosition(p, w.BarSeries2);
        const QRectF m(at.x() - ChartMarks::MarkerHalf, at.y() - ChartMarks::MarkerHalf, 2 * ChartMarks::MarkerHalf, 2 * ChartMarks::MarkerHalf);
        EXPECT_TRUE(plot.contains(m)) << "the marker of " << p.x() << " leaves the plot";
        markers << m;
    }
    const QList<QRectF> boxes = w.Marks->boxes();
    ASSERT_EQ(boxes.size(), 48);
    for (int i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(chart.contains(boxes[i])) << i;
        for (const QRectF& m : markers) EXPECT_FALSE(boxes[i].intersects(m)) << "mark " << i << " covers a marker";
        for (int j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
    }
    // the axis marks are whole dates
    auto* x = qobject_cast<QCategoryAxis*>(w.Chart3->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(x);
    for (const QString& l : x->categoriesLabels()) EXPECT_EQ(l.size(), 10) << l.toStdString();
}

