#include "client_shell/queries/ChartMarks.h"

#include <QtCharts/QValueAxis>
#include <array>

#include <QBrush>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsWidget>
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
} // namespace

ChartMarks::ChartMarks(QChart* chart, QAbstractSeries* series, Kind kind, int decimals)
    : QObject(chart), m_chart(chart), m_series(series), m_kind(kind), m_decimals(decimals)
{
    m_layer = new QGraphicsWidget(chart);
    m_layer->setZValue(1000);
    connect(chart, &QChart::plotAreaChanged, this, &ChartMarks::layout);
}

ChartMarks::~ChartMarks() { delete m_layer.data(); }

QString ChartMarks::text(double value, int decimals)
{
    if (decimals < 0) return QString::number(value, 'g', 15);
    // no "-0.00" for a value that rounds to nothing
    const double r = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    return QString::number(r == 0 ? 0.0 : r, 'f', decimals);
}

void ChartMarks::setPoints(const QList<QPointF>& points)
{
    if (!m_layer) return;
    for (QGraphicsItem* i : m_layer->childItems()) delete i;
    m_marks = QList<Mark>(points.size());
    m_points = points;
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
    const QRectF area = m_chart->rect();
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
    // where more than five boxes would have to stand one above the other, a mark every few
    // points, the last always
    const double spacing = n > 1 ? std::abs(at[1].x() - at[0].x()) : area.width();
    const int needed = spacing <= 0 ? n : int(std::ceil((widest + kLevelGap) / spacing));
    const int every = std::max(1, int(std::ceil(double(needed) / kMostLevels)));
    const int reach = spacing <= 0 ? n : needed + 1; // neighbours a box can touch
    const auto marker = [&](int j) {
        return QRectF(at[j].x() - MarkerHalf, at[j].y() - MarkerHalf, 2 * MarkerHalf, 2 * MarkerHalf);
    };
    QHash<int, QRectF> placed;
    // what a box at r would cover: a box placed before it, or a point's marker
    const auto clash = [&](int i, const QRectF& r) -> std::optional<QRectF> {
        for (int j = std::max(0, i - reach); j < i; ++j)
            if (auto b = placed.constFind(j); b != placed.cend() && b->intersects(r)) return *b;
        if (m_kind == Kind::Line)
            for (int j = std::max(0, i - reach); j <= std::min(n - 1, i + reach); ++j)
                if (marker(j).intersects(r)) return marker(j);
        return std::nullopt;
    };
    // the box on one side of its point, moved away from it past whatever it would cover
    const auto fit = [&](int i, QRectF r, bool above) {
        for (int tries = 0; tries < 4 * kMostLevels; ++tries) {
            const std::optional<QRectF> c = clash(i, r);
            if (!c) break;
            if (above) r.moveBottom(c->top() - kLevelGap);
            else r.moveTop(c->bottom() + kLevelGap);
        }
        return r;
    };
    for (int i = 0; i < n; ++i) {
        Mark& m = m_marks[i];
        const bool shown = i % every == 0 || i == n - 1;
        if (!shown) {
            if (m.box) {
                delete m.line;
                delete m.box;
                m = Mark();
            }
            continue;
        }
        if (!m.box) make(m, m_points[i].y());
        const QPointF p = at[i];
        const double w = m_widths[i];
        const double clear = (m_kind == Kind::Line ? MarkerHalf : 0) + kGap;
        const double left = std::clamp(p.x() - w / 2, area.left(), std::max(area.left(), area.right() - w));
        bool above = m_kind == Kind::Line || m_points[i].y() >= 0;
        QRectF r = fit(i, QRectF(left, above ? p.y() - clear - h : p.y() + clear, w, h), above);
        if (above ? r.top() < area.top() : r.bottom() > area.bottom()) {
            above = !above;
            r = fit(i, QRectF(left, above ? p.y() - clear - h : p.y() + clear, w, h), above);
        }
        placed.insert(i, r);
        m.box->setRect(0, 0, w, h);
        m.box->setPos(r.topLeft());
        m.label->setPos(kPad, kPad);
        if (m.line) {
            const double from = above ? p.y() - MarkerHalf : p.y() + MarkerHalf;
            m.line->setLine(p.x(), from, p.x(), above ? r.bottom() : r.top());
        }
    }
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
