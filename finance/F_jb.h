#pragma once
// The shift figures (TF_jb, "当班营业数据"): for a shift window (start and end date-time, both
// included) and one operator or all, goods in and out, sales with cost, discount, arrears and gross
// profit, the tender split and member top-ups, set as the named variables of the statement
// "操作员交班统计" that the form carries inside the program (:/finance/report/jb.tpr), shown in
// the form's preview and printed without dialog. "开始交班" is the shift handover's login.
#include "client_shell/printing/ReportRenderer.h"
#include "client_shell/printing/ReportTemplate.h"

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QScrollArea;

class TF_jb : public QDialog {
    Q_OBJECT
public:
    explicit TF_jb(QWidget* parent = nullptr);

    QDateTimeEdit* AdvDateTimePicker1 = nullptr;
    QDateTimeEdit* AdvDateTimePicker2 = nullptr;
    QComboBox* AdvComboBox2 = nullptr; // "所有操作员" or an operator
    QPushButton* Button1 = nullptr;    // 查询
    QPushButton* Button2 = nullptr;    // 打印
    QPushButton* Button3 = nullptr;    // 开始交班
    QPushButton* Button4 = nullptr;    // 退出
    QLabel* RMPreview1 = nullptr;      // the prepared statement

    // 查询: the figures, the variables, the preview. False when a query failed.
    bool Query();
    // 打印: the statement prepared last (queried first when there is none yet).
    void Print();
    // 开始交班
    void HandOver();

    const tp::report::ReportData& data() const { return m_data; }
    const tp::report::Document& document() const { return m_doc; }
    // The statement of the figures for the window and the operator box.
    QString figuresSql() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    tp::report::Template m_template;
    tp::report::ReportData m_data;
    tp::report::Document m_doc;
    bool m_prepared = false;
};
