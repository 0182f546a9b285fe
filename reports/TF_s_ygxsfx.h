#pragma once
// The employee sales analysis "员工销售能力分析": per handler the period's sales, returns, cost and
// profit; the sale and return lines; and each employee's commission by their commission mode, with
// the goods lines of an employee paid by goods.
#include "client_shell/queries/QueryForm.h"

class TF_s_ygxsfx : public TQueryForm {
    Q_OBJECT
public:
    enum Tab { TabSummary, TabLines, TabCommission };
    explicit TF_s_ygxsfx(QWidget* parent = nullptr);

protected:
    void runQuery(int tab) override;
    void runDetail(int tab) override;
    void tabChanged(int tab) override;

private:
    QString employeeFilter(const QString& column) const; // the chosen one, or every active employee
    void runCommission();
    // The lines' footers from the staff summary where the criteria allow; empty where they do not.
    QString linesTotals() const;
};
