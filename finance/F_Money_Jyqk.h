#pragma once
// The operating statement (TF_Money_Jyqk, "经营情况表(利润表)"): for a period the business's
// income and expense as a fixed tree of eighteen lines, the profit at the bottom, each line
// "label;￥amount". Computed when the window opens (for today) and on every query; 导出 shows the
// two columns as a new .xlsx workbook in the spreadsheet program.
#include "client_shell/queries/QueryForm.h"

#include "protocol/Currency.h"

#include <array>

class QTreeWidget;
class QTreeWidgetItem;

class TF_Money_Jyqk : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_Money_Jyqk(QWidget* parent = nullptr);

    static constexpr int kLines = 18;
    QTreeWidget* TreeList1 = nullptr;

    // The line's text, "label;￥amount", in tree order (0 to 17).
    QString lineText(int line) const;
    // The statement of the sourced lines for the period: one row, a column l<n> per line n.
    QString figuresSql() const;
    // 导出: label and amount text of every line.
    void Export();

protected:
    void runQuery(int tab) override;

private:
    void setLine(int line, tp::Currency amount);

    std::array<QTreeWidgetItem*, kLines> m_items{};
    std::array<QString, kLines> m_texts;
};
