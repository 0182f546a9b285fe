#pragma once
// The month pivot of the monthly analyses: this year's movements of some kinds per goods over
// twelve month pairs (quantity, amount) with the year's totals, the months to come hidden, no
// layouts kept and no column chooser; the twelve months of the current goods as a line in the line
// chart window ("图表分析" on the toolbar and the grid menu, a double click for the amount).
// A monthly analysis is its setup and its movement kinds.
#include "client_shell/queries/QueryForm.h"

class QMenu;

class TMonthPivotForm : public TQueryForm {
    Q_OBJECT
public:
    // kinds: the movement kinds summed, as an SQL list ("4,5")
    TMonthPivotForm(Setup setup, const QString& kinds, QWidget* parent = nullptr);

    tp::ClientDataSet* ClientDataSet1 = nullptr;
    QPushButton* SpeedButton1_Chart = nullptr; // "图表分析"
    QMenu* PopupMenu_Chart = nullptr;           // 按金额显示 (0) / 按数量显示 (1)

    static QString monthCaption(int month); // "一月份" .. "十二月份"

public slots:
    // The current row's twelve months by amount (0) or quantity (1); nothing on an empty summary.
    void monthChart(int byQuantity);

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }

private:
    QString m_kinds;
};
