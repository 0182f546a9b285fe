#pragma once
// The daily and monthly sales reports "销售日报" / "销售月报": one row per day (or month) of the
// period, also for the empty ones, with the goods sold (quantity, amount, cost, profit) and the
// documents' amounts and tenders, for every operator or one; a row's sale and return lines; a line
// chart of the amount or profit over the period.
#include "client_shell/queries/QueryForm.h"

class QComboBox;
class TF_p_jjfx_tb;

class TF_s_xsrb : public TQueryForm {
    Q_OBJECT
public:
    enum class Span { Day, Month };
    explicit TF_s_xsrb(Span span = Span::Day, QWidget* parent = nullptr);

    QComboBox* AdvComboBox1 = nullptr; // "所有操作员", then the back-office operators
    // the chart page's line chart (refilled after each query and by its two radio buttons)
    TF_p_jjfx_tb* lineChart() const { return m_line; }

protected:
    void runQuery(int tab) override;
    void runDetail(int tab) override;

private:
    QString key(const QString& column) const; // the day or month of a date text
    void fillLine();
    void showCount();

    Span m_span;
    TF_p_jjfx_tb* m_line = nullptr;
};

// The monthly report: the same form by month.
class TF_s_xsyb : public TF_s_xsrb {
    Q_OBJECT
public:
    explicit TF_s_xsyb(QWidget* parent = nullptr) : TF_s_xsrb(Span::Month, parent) {}
};
