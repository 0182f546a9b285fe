#include "client_shell/queries/ChartMarks.h"

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>
#include <array>

#include <QBrush>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QSet>
#include <QToolTip>
#include <QPen>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>
#include <QHash>
#include <cmath>
#include <optional>

namespace {
constexpr double kPad = 2;      // between a box's frame and its text
constexpr double kGap = 3;      // between a point (or a bar's end) and its box
constexpr double kLevelGap = 2; // between staggered boxes
constexpr int kMostLevels = 5;
constexpr double kLabelGap = 10; // between two names on the category axis
constexpr int kBaseMargin = 20;   // a chart's own margin
} // namespace

ChartMarks::ChartMarks(QChart* chart, QAbstractSeries* series, Kind kind, int decimals)
    : QObject(chart), m_chart(chart), m_series(series), m_kind(kind), m_decimals(decimals)
{
    m_layer = new QGraphicsWidget(chart);
    m_layer->setZValue(1000);
    connect(chart, &QChart::plotAreaChanged, this, &ChartMarks::layout);
    hoverAlso(series);
}

ChartMarks::~ChartMarks()
{
    QToolTip::hideText();
    delete m_layer.data();
}

void ChartMarks::hoverAlso(QAbstractSeries* series)
{
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
        connect(bars, &QAbstractBarSeries::hovered, this, [this](bool on, int i, QBarSet*) { hover(i, on); });
    else if (auto* xy = qobject_cast<QXYSeries*>(series))
        connect(xy, &QXYSeries::hovered, this, [this](const QPointF& p, bool on) { hover(int(std::lround(p.x())), on); });
}

QString ChartMarks::tip(int i) const
{
    if (i < 0 || i >= m_points.size()) return QString();
    const QString value = text(m_points[i].y(), m_decimals);
    const QString name = m_names.value(i);
    return name.isEmpty() ? value : name + QLatin1Char('\n') + value;
}

void ChartMarks::hover(int i, bool on)
{
    QGraphicsView* view = m_chart->scene() ? m_chart->scene()->views().value(0) : nullptr;
    if (!on || !view || i < 0 || i >= m_points.size()) {
        QToolTip::hideText();
        return;
    }
    // beside the point (a bar's end), where the eye is
    const QPointF at = m_chart->mapToScene(m_chart->mapToPosition(m_points[i], m_series));
    QToolTip::showText(view->viewport()->mapToGlobal(view->mapFromScene(at)) + QPoint(8, 8), tip(i), view->viewport());
}

QString ChartMarks::text(double value, int decimals)
{
    if (decimals < 0) return QString::number(value, 'g', 15);
    // no "-0.00" for a value that rounds to nothing
    const double r = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    return QString::number(r == 0 ? 0.0 : r, 'f', decimals);
}

void ChartMarks::setPoints(const QList<QPointF>& points, const QStringList& names)
{
    if (!m_layer) return;
    for (QGraphicsItem* i : m_layer->childItems()) delete i;
    m_marks = QList<Mark>(points.size());
    m_points = points;
    m_names = names;
    m_widths.clear();
    layout();
}

void ChartMarks::make(Mark& m, double value)
{
    m.box = new QGraphicsRectItem(m_layer);
    m.box->setPen(QPen(QColor(0x80, 0x80, 0x80)));
    m.box->setBrush(QColor(0xff, 0xff, 0xe1));
    m.box->setZValue(1);
    m.label = new QGraphicsSimpleTextItem(text(value, m_decimals), m.box);
    m.label->setFont(m_chart->font());
    if (m_kind == Kind::Line) {
        m.line = new QGraphicsLineItem(m_layer);
        m.line->setPen(QPen(QColor(0x80, 0x80, 0x80)));
    }
}

void ChartMarks::drop(Mark& m)
{
    if (!m.box) return;
    delete m.line;
    delete m.box;
    m = Mark();
}

QStringList ChartMarks::texts() const
{
    QStringList out;
    for (const Mark& m : m_marks)
        if (m.box) out << m.label->text();
    return out;
}

QList<QRectF> ChartMarks::boxes() const
{
    QList<QRectF> out;
    for (const Mark& m : m_marks)
        if (m.box) out << m.box->mapRectToParent(m.box->rect());
    return out;
}

QList<int> ChartMarks::marked() const
{
    QList<int> out;
    for (int i = 0; i < m_marks.size(); ++i)
        if (m_marks[i].box) out << i;
    return out;
}

void ChartMarks::layout()
{
    if (m_points.isEmpty() || !m_layer) return;
    // inside the plot: the title and the axes' labels lie outside it
    const QRectF area = m_chart->plotArea();
    if (area.isEmpty()) return; // not laid out yet: placed when the plot is
    const QFontMetricsF fm(m_chart->font());
    const double h = fm.height() + 2 * kPad;
    const int n = int(m_points.size());
    if (m_widths.size() != n || m_widthsFont != m_chart->font()) {
        m_widthsFont = m_chart->font();
        m_widths = QList<double>(n);
        for (int i = 0; i < n; ++i) m_widths[i] = fm.horizontalAdvance(text(m_points[i].y(), m_decimals)) + 2 * kPad;
    }
    QList<QPointF> at(n);
    double widest = 0;
    for (int i = 0; i < n; ++i) {
        at[i] = m_chart->mapToPosition(m_points[i], m_series);
        widest = std::max(widest, m_widths[i]);
    }
    // where more than five boxes would have to stand one above the other, only every few points
    // try for a mark, the last always
    const double spacing = n > 1 ? at[1].x() - at[0].x() : area.width();
    const int needed = spacing <= 0 ? n : int(std::ceil((widest + kLevelGap) / spacing));
    const int every = std::max(1, int(std::ceil(double(needed) / kMostLevels)));
    const auto marker = [&](int j) {
        return QRectF(at[j].x() - MarkerHalf, at[j].y() - MarkerHalf, 2 * MarkerHalf, 2 * MarkerHalf);
    };
    // the points whose markers lie under the pixels x0 … x1 (the points stand at even steps)
    const auto under = [&](double x0, double x1) {
        if (spacing <= 0) return std::pair{0, n - 1};
        const int from = std::max(0, int(std::floor((x0 - MarkerHalf - at[0].x()) / spacing)));
        const int to = std::min(n - 1, int(std::ceil((x1 + MarkerHalf - at[0].x()) / spacing)));
        return std::pair{from, to};
    };
    QList<std::pair<int, QRectF>> placed; // in the points' order
    // what a box at r would cover: a box placed before it, or a point's marker
    const auto clash = [&](const QRectF& r) -> std::optional<QRectF> {
        for (auto k = placed.size(); k-- > 0;) {
            if (at[placed[k].first].x() + widest < r.left()) break; // the earlier ones lie further left
            if (placed[k].second.intersects(r)) return placed[k].second;
        }
        if (m_kind == Kind::Line) {
            const auto [from, to] = under(r.left(), r.right());
            for (int j = from; j <= to; ++j)
                if (marker(j).intersects(r)) return marker(j);
        }
        return std::nullopt;
    };
    // the box on one side of its point, moved away from it past whatever it would cover; none
    // where it would leave the plot
    // no further from its point than the staggered heights reach: a long callout leads the eye astray
    const double reach = (kMostLevels - 1) * (h + kLevelGap);
    const auto fit = [&](QRectF r, bool above) -> std::optional<QRectF> {
        const double start = r.top();
        for (int tries = 0; tries < 4 * kMostLevels; ++tries) {
            if (r.top() < area.top() || r.bottom() > area.bottom() || std::abs(r.top() - start) > reach + 0.5) return std::nullopt;
            const std::optional<QRectF> c = clash(r);
            if (!c) return r;
            if (above) r.moveBottom(c->top() - kLevelGap);
            else r.moveTop(c->bottom() + kLevelGap);
        }
        return std::nullopt;
    };
    for (int i = 0; i < n; ++i) {
        Mark& m = m_marks[i];
        const QPointF p = at[i];
        const double w = m_widths[i];
        const double clear = (m_kind == Kind::Line ? MarkerHalf : 0) + kGap;
        const bool natural = m_kind == Kind::Line || m_points[i].y() >= 0;
        std::optional<QRectF> r;
        bool above = natural;
        if ((i % every == 0 || i == n - 1) && w <= area.width()) {
            const double left = std::clamp(p.x() - w / 2, area.left(), area.right() - w);
            // a line's mark may turn below its point; a bar's stays beyond its end, never over the bars
            for (const bool side : {natural, !natural}) {
                above = side;
                r = fit(QRectF(left, above ? p.y() - clear - h : p.y() + clear, w, h), above);
                if (r || m_kind == Kind::Bar) break;
            }
        }
        if (!r) {
            drop(m); // its value shows on hover
            continue;
        }
        if (!m.box) make(m, m_points[i].y());
        placed.append({i, *r});
        m.box->setRect(0, 0, w, h);
        m.box->setPos(r->topLeft());
        m.label->setPos(kPad, kPad);
        if (m.line) {
            const double from = above ? p.y() - MarkerHalf : p.y() + MarkerHalf;
            m.line->setLine(p.x(), from, p.x(), above ? r->bottom() : r->top());
        }
    }
}

QList<int> ChartMarks::labelAxis(QChart* chart, QCategoryAxis* axis, const QStringList& names, double width, int most)
{
    const int n = int(names.size());
    QList<int> shown;
    if (n == 0) {
        for (const QString& l : axis->categoriesLabels()) axis->remove(l);
        return shown;
    }
    // each name centred under its point, (i + ½) slots from the plot's left edge; a name is shown
    // where it keeps a gap to the one before it and to the last point's, which is always shown. The
    // axis shows a name only inside the chart's layout: the first may hang past the plot's left
    // edge only as far as the value axis's labels reach.
    const QFontMetricsF fm(axis->labelsFont());
    const double slot = std::max(1.0, width) / n;
    const int least = most > 0 ? (n + most - 1) / most : 1; // the fewest points from one name to the next
    const auto centre = [slot](int i) { return (i + 0.5) * slot; };
    const auto half = [&](int i) { return fm.horizontalAdvance(names[i]) / 2; };
    const QRectF plot = chart->plotArea(), whole = chart->rect();
    qreal inL = 0, inT = 0, inR = 0, inB = 0;
    if (chart->layout()) chart->layout()->getContentsMargins(&inL, &inT, &inR, &inB);
    const double reachLeft = plot.width() > 0 ? plot.left() - (whole.left() + inL + chart->margins().left()) : 0;
    const double lastLeft = centre(n - 1) - half(n - 1);
    double right = -reachLeft - kLabelGap / 2; // the previous name's right end
    for (int i = 0; i + 1 < n; ++i) {
        if (!shown.isEmpty() && i - shown.last() < least) continue;
        const double c = centre(i), w = half(i);
        if (c - w < right + kLabelGap || c + w + kLabelGap > lastLeft) continue;
        shown << i;
        right = c + w;
    }
    shown << n - 1;
    // labelled again only when the names shown change: each change lays the chart out anew
    QList<int> before;
    for (const QString& l : axis->categoriesLabels()) before << int(std::lround(axis->endValue(l)));
    if (before != shown) {
        for (const QString& l : axis->categoriesLabels()) axis->remove(l);
        QSet<QString> taken;
        for (const int i : shown) {
            QString name = names[i];
            while (taken.contains(name)) name += QChar(0x200B); // equal names stay two labels
            taken.insert(name);
            axis->append(name, i);
        }
    }
    // the chart's right side wide enough for the last name hanging past the plot's end
    if (plot.width() > 0) {
        const double beyond = centre(n - 1) + half(n - 1) - width + kLabelGap / 2 - inR;
        QMargins margins = chart->margins();
        margins.setRight(std::max(kBaseMargin, int(std::ceil(beyond))));
        if (margins != chart->margins()) chart->setMargins(margins);
    }
    return shown;
}

void ChartMarks::roundAxis(QValueAxis* axis, double lo, double hi)
{
    if (!(hi > lo)) hi = lo + 1;
    // the smallest step of 1, 2 or 5 × 10ⁿ that covers the range in at most kSteps whole steps
    constexpr int kSteps = 7;
    double magnitude = std::pow(10.0, std::floor(std::log10((hi - lo) / kSteps)));
    double step = 0, first = 0, last = 0;
    for (int i = 0; step == 0; ++i) {
        const double s = magnitude * std::array{1.0, 2.0, 5.0}[i % 3] * std::pow(10.0, i / 3);
        first = std::floor(lo / s + 1e-9) * s;
        last = std::ceil(hi / s - 1e-9) * s;
        if ((last - first) / s <= kSteps + 1e-9) step = s;
    }
    axis->setRange(first, last);
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setTickCount(int(std::lround((last - first) / step)) + 1);
    const int decimals = std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}
