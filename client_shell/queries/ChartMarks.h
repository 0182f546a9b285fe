#pragma once
// The value marks a chart draws over its series, one a point: the value in a framed box, money with
// two decimals. On a line the box stands above its point, clear of the point's marker, joined to it
// by a short line (a callout), or below it where there is no room above; on a bar it stands beyond
// the bar's end, above a positive bar and below a negative one. A box stands inside the plot, so it
// covers neither the title nor an axis label, and covers no other box and no point's marker:
// neighbours closer than their boxes are wide stand at staggered heights (up to five), and a point
// whose box finds no such place has none. Every point shows its name and value on hover. The marks
// are laid out again whenever the plot area changes.
//
// The category axis under a chart's points is labelled here too (`labelAxis`): as many names as
// fit whole side by side, the last point's always, the chart's right margin wide enough for it.
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QStringList>

class QAbstractSeries;
class QCategoryAxis;
class QChart;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsWidget;
class QGraphicsSimpleTextItem;
class QValueAxis;

class ChartMarks : public QObject {
    Q_OBJECT
public:
    enum class Kind { Line, Bar };
    // Marks for `series` of `chart`, owned by the chart; `decimals` < 0: the shortest text.
    ChartMarks(QChart* chart, QAbstractSeries* series, Kind kind, int decimals = 2);
    ~ChartMarks() override;

    // The points (x as the series' axis counts, y the value), their names for the hover, and their marks.
    void setPoints(const QList<QPointF>& points, const QStringList& names = {});
    QStringList texts() const;
    // Each mark's box, in the chart's coordinates, and the points marked.
    QList<QRectF> boxes() const;
    QList<int> marked() const;
    // What hovering point i shows: its name and its value.
    QString tip(int i) const;
    // Another series over the same points whose hover shows the points' tips (the line's markers).
    void hoverAlso(QAbstractSeries* series);
    // The room a line point's marker takes around it, in pixels.
    static constexpr double MarkerHalf = 4;
    static QString text(double value, int decimals);
    // A value axis over lo … hi that ticks at round numbers: about five steps of 1, 2 or 5 × 10ⁿ,
    // the range widened to whole steps, the labels with the decimals the step needs.
    static void roundAxis(QValueAxis* axis, double lo, double hi);
    // Labels `axis` (a point per whole x 0 … n−1, on the value) with the names that fit whole in
    // `width` pixels of plot, at most `most` of them (0: no bound), the last point's always; sets
    // the chart's side margins so the first and the last name stand inside it. The points labelled.
    static QList<int> labelAxis(QChart* chart, QCategoryAxis* axis, const QStringList& names, double width, int most = 0);

public slots:
    void layout();

private:
    struct Mark {
        QGraphicsRectItem* box = nullptr;
        QGraphicsSimpleTextItem* label = nullptr;
        QGraphicsLineItem* line = nullptr;
    };
    QChart* m_chart;
    QAbstractSeries* m_series;
    Kind m_kind;
    int m_decimals;
    QList<QPointF> m_points;
    QStringList m_names;
    QList<Mark> m_marks; // a point without a mark has none of its items
    // each point's box width in m_widthsFont, measured once, not on every change of the plot area
    QList<double> m_widths;
    QFont m_widthsFont;
    void make(Mark& m, double value);
    void drop(Mark& m);
    void hover(int i, bool on);
    // the marks' items, over the series; the chart deletes it with its items when it goes first
    QPointer<QGraphicsWidget> m_layer;
};
