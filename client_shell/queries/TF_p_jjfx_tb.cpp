#include "client_shell/queries/TF_p_jjfx_tb.h"
#include "client_shell/queries/ChartMarks.h"

#include <QFontMetricsF>

#include <QKeyEvent>
#include <QVBoxLayout>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

namespace {
constexpr int kMarks = 60;
} // namespace

TF_p_jjfx_tb::TF_p_jjfx_tb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_p_jjfx_tb"));
    setWindowTitle(QStringLiteral("价格走势图"));
    setFixedSize(760, 480);
    Chart3 = new QChart;
    Chart3->setObjectName(QStringLiteral("Chart3"));
    Chart3->legend()->hide();
    BarSeries2 = new QLineSeries;
    BarSeries2->setObjectName(QStringLiteral("BarSeries2"));
    BarSeries2->setColor(Qt::red);
    Chart3->addSeries(BarSeries2);
    // the points' rectangles, each in its point's colour, over the line
    Markers = new QScatterSeries;
    Markers->setObjectName(QStringLiteral("Markers"));
    Markers->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    Markers->setMarkerSize(2 * ChartMarks::MarkerHalf);
    Markers->setColor(Qt::red);
    Markers->setBorderColor(Qt::red);
    Chart3->addSeries(Markers);
    connect(Chart3, &QChart::plotAreaChanged, this, [this] { layoutAxis(); });
    auto* view = new QChartView(Chart3, this);
    view->setRenderHint(QPainter::Antialiasing);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(view);
    // a modal window: Esc closes it (QDialog's own key)
}

void TF_p_jjfx_tb::setTitle(const QString& title) { Chart3->setTitle(title); }

void TF_p_jjfx_tb::addPoint(const QString& label, double value, const QColor& colour) { addPoints({{label, value, colour}}); }

void TF_p_jjfx_tb::addPoints(const QList<Point>& points)
{
    // the points and their colours handed over in one go: a series redraws on each change
    QList<QPointF> xy;
    xy.reserve(points.size());
    QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> conf = Markers->pointsConfiguration();
    for (const Point& p : points) {
        const int i = int(m_labels.size());
        xy.append(QPointF(i, p.value));
        m_labels << p.label;
        m_colours << (p.colour.isValid() ? p.colour : QColor(Qt::red));
        if (p.colour.isValid()) conf[i][QXYSeries::PointConfiguration::Color] = p.colour;
    }
    // replaced whole: an append lays the markers out again for every point it adds
    const QList<QPointF> all = BarSeries2->points() + xy;
    BarSeries2->replace(all);
    Markers->replace(all);
    Markers->setPointsConfiguration(conf);
    // the axes follow the points: one category a point, the values with room around them for the
    // markers and the marks (built once for all the points: a year of days is thousands of them)
    for (QAbstractAxis* a : Chart3->axes()) {
        Chart3->removeAxis(a);
        delete a;
    }
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setRange(-0.5, m_labels.size() - 0.5);
    x->setTruncateLabels(false); // the labels shown are those that fit whole
    Chart3->addAxis(x, Qt::AlignBottom);
    BarSeries2->attachAxis(x);
    Markers->attachAxis(x);
    layoutAxis();
    auto* y = new QValueAxis;
    double lo = 0, hi = 0;
    if (!all.isEmpty()) lo = hi = all.first().y();
    for (const QPointF& p : all) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
    }
    const double span = hi - lo > 0 ? hi - lo : std::max(1.0, std::abs(hi));
    // below the lowest point room for its marker, above the highest for its mark
    ChartMarks::roundAxis(y, lo - span * 0.1, hi + span * 0.25);
    Chart3->addAxis(y, Qt::AlignLeft);
    BarSeries2->attachAxis(y);
    Markers->attachAxis(y);
    delete Marks;
    Marks = new ChartMarks(Chart3, BarSeries2, ChartMarks::Kind::Line, m_decimals);
    Marks->hoverAlso(Markers);
    Marks->setPoints(all, m_labels);
}

void TF_p_jjfx_tb::layoutAxis()
{
    auto* x = qobject_cast<QCategoryAxis*>(Chart3->axes(Qt::Horizontal).value(0));
    if (!x || m_labels.isEmpty()) return;
    // as many dates as the plot's width takes whole, and no more than about sixty (thousands of
    // labels cannot be read and take the chart's layout minutes); before its first layout the chart
    // has no plot: the window's width less the value axis
    const double width = Chart3->plotArea().width() > 0 ? Chart3->plotArea().width() : std::max(100, this->width() - 100);
    ChartMarks::labelAxis(Chart3, x, m_labels, width, kMarks);
}

QList<double> TF_p_jjfx_tb::values() const
{
    QList<double> out;
    for (int n = 0; n < BarSeries2->count(); ++n) out << BarSeries2->at(n).y();
    return out;
}
