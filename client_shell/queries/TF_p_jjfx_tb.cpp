#include "client_shell/queries/TF_p_jjfx_tb.h"

#include <QKeyEvent>
#include <QSet>
#include <QVBoxLayout>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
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
    BarSeries2->setPointsVisible(true);
    BarSeries2->setMarkerSize(8);
    BarSeries2->setPointLabelsVisible(true);
    BarSeries2->setPointLabelsFormat(QStringLiteral("@yPoint"));
    Chart3->addSeries(BarSeries2);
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
    QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> conf = BarSeries2->pointsConfiguration();
    for (const Point& p : points) {
        const int i = int(m_labels.size());
        xy.append(QPointF(i, p.value));
        m_labels << p.label;
        m_colours << (p.colour.isValid() ? p.colour : QColor(Qt::red));
        if (p.colour.isValid()) conf[i][QXYSeries::PointConfiguration::Color] = p.colour;
    }
    BarSeries2->append(xy);
    BarSeries2->setPointsConfiguration(conf);
    // the axes follow the points: one category a point, the values with a margin (built once for
    // all the points: a year of days is thousands of them)
    for (QAbstractAxis* a : Chart3->axes()) {
        Chart3->removeAxis(a);
        delete a;
    }
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QSet<QString> taken;
    // a mark a point, thinned out to about sixty marks: thousands of labels cannot be read and
    // take the chart's layout minutes
    const int step = std::max(1, int((m_labels.size() + kMarks - 1) / kMarks));
    for (int n = 0; n < m_labels.size(); ++n) {
        if (n % step != 0 && n != m_labels.size() - 1) continue;
        QString name = m_labels[n];
        while (taken.contains(name)) name += QChar(0x200B); // equal dates stay two points
        taken.insert(name);
        x->append(name, n);
    }
    x->setRange(-0.5, m_labels.size() - 0.5);
    Chart3->addAxis(x, Qt::AlignBottom);
    BarSeries2->attachAxis(x);
    auto* y = new QValueAxis;
    double lo = 0, hi = 0;
    for (int n = 0; n < BarSeries2->count(); ++n) {
        lo = std::min(lo, BarSeries2->at(n).y());
        hi = std::max(hi, BarSeries2->at(n).y());
    }
    y->setRange(lo, hi + (hi - lo) * 0.1 + 1);
    Chart3->addAxis(y, Qt::AlignLeft);
    BarSeries2->attachAxis(y);
}

QList<double> TF_p_jjfx_tb::values() const
{
    QList<double> out;
    for (int n = 0; n < BarSeries2->count(); ++n) out << BarSeries2->at(n).y();
    return out;
}
