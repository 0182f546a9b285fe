#pragma once
// The line chart window "价格走势图": a fixed-size modal window with one line chart (value marks in
// callouts where they fit, each point's date and value on hover, rectangle point markers, each point
// in its own colour). The purchase price trend and the
// monthly analyses fill it their own way: they set the title, add the points, show it modally.
#include <QColor>
#include <QDialog>
#include <QList>
#include <QStringList>

class ChartMarks;
class QChart;
class QLineSeries;
class QScatterSeries;

class TF_p_jjfx_tb : public QDialog {
    Q_OBJECT
public:
    explicit TF_p_jjfx_tb(QWidget* parent = nullptr);

    QChart* Chart3 = nullptr;
    QLineSeries* BarSeries2 = nullptr;
    QScatterSeries* Markers = nullptr; // the points' rectangles over the line
    ChartMarks* Marks = nullptr;

    void setTitle(const QString& title);
    // The marks' decimals (2, money, unless set before the points; < 0: as short as the value).
    void setDecimals(int decimals) { m_decimals = decimals; }
    // Appends a point labelled on the axis, in the colour given (an invalid colour: the series red).
    void addPoint(const QString& label, double value, const QColor& colour = QColor());
    struct Point {
        QString label;
        double value = 0;
        QColor colour;
    };
    // Appends many points at once (the axes are laid out once for all of them).
    void addPoints(const QList<Point>& points);
    // The points as shown, in order.
    QStringList labels() const { return m_labels; }
    QList<double> values() const;
    QList<QColor> colours() const { return m_colours; }

    // The axis marks again, as many as fit the plot's width (after a resize).
    void layoutAxis();

private:
    QStringList m_labels;
    QList<QColor> m_colours;
    int m_decimals = 2;
};
