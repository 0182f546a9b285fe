#pragma once
// What a chart shows, read from its scene rather than its series: the texts drawn (the title and
// the axes' labels) with their rectangles, the value marks' boxes, and the tip a hover brings up.
#include "client_shell/queries/ChartMarks.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QScrollArea>
#include <QTest>
#include <QToolTip>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <gtest/gtest.h>

namespace shelltest {

struct ChartText {
    QString text;
    QRectF rect; // in the chart's coordinates
};

// The texts the chart draws and shows: its title and its axes' labels.
inline QList<ChartText> shownTexts(const QChart& chart)
{
    QList<ChartText> out;
    if (!chart.scene()) return out;
    for (QGraphicsItem* i : chart.scene()->items()) {
        auto* t = dynamic_cast<QGraphicsTextItem*>(i);
        if (!t || !t->isVisible() || !chart.isAncestorOf(t) || t->toPlainText().isEmpty()) continue;
        out.append({t->toPlainText(), chart.mapRectFromScene(t->sceneBoundingRect())});
    }
    return out;
}

// The category axis's labels as shown, left to right: the texts under the plot.
inline QList<ChartText> categoryLabels(const QChart& chart)
{
    QList<ChartText> out;
    for (const ChartText& t : shownTexts(chart))
        if (t.rect.top() >= chart.plotArea().bottom()) out << t;
    std::sort(out.begin(), out.end(), [](const ChartText& a, const ChartText& b) { return a.rect.left() < b.rect.left(); });
    return out;
}

// The chart as a reader can read it: no value mark covers another, the title or an axis label;
// every category label shown is one of `names` whole (not cut short, not past the chart's edge)
// and clear of its neighbours.
inline void expectReadable(const QChart& chart, const ChartMarks& marks, const QStringList& names)
{
    const QList<QRectF> boxes = marks.boxes();
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "marks " << marks.texts()[i].toStdString() << " and " << marks.texts()[j].toStdString();
    const QList<ChartText> texts = shownTexts(chart);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const ChartText& t) { return t.text == chart.title(); })) << "the title shows";
    for (const ChartText& t : texts)
        for (int i = 0; i < boxes.size(); ++i) EXPECT_FALSE(boxes[i].intersects(t.rect)) << "mark " << marks.texts()[i].toStdString() << " covers " << t.text.toStdString();
    const QList<ChartText> labels = categoryLabels(chart);
    EXPECT_FALSE(labels.isEmpty());
    for (int k = 0; k < labels.size(); ++k) {
        QString whole = labels[k].text;
        whole.remove(QChar(0x200B));
        EXPECT_TRUE(names.contains(whole)) << "label cut: " << labels[k].text.toStdString();
        EXPECT_TRUE(chart.rect().contains(labels[k].rect)) << "label past the chart's edge: " << labels[k].text.toStdString();
        if (k > 0) EXPECT_FALSE(labels[k].rect.intersects(labels[k - 1].rect)) << labels[k - 1].text.toStdString() << " and " << labels[k].text.toStdString();
    }
}

// The tip the view shows with the mouse resting over `at` (the chart's coordinates), scrolled
// into sight first where the view scrolls; empty when none shows.
inline QString hoverTip(QChartView& view, QPointF at)
{
    QChart* chart = view.chart();
    for (QWidget* w = view.parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            const QPoint inView = view.mapFromScene(chart->mapToScene(at));
            scroll->ensureVisible(inView.x(), inView.y(), 50, 0);
            break;
        }
    QToolTip::hideText();
    QCoreApplication::processEvents();
    // the mouse comes from beside the spot, as a hand moves it
    const QPoint spot = view.mapFromScene(chart->mapToScene(at));
    QTest::mouseMove(view.viewport(), spot + QPoint(0, 40));
    QTest::mouseMove(view.viewport(), spot);
    QCoreApplication::processEvents();
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace shelltest
