#pragma once
// The cashier's shift: the statistics "交班统计" (totals by tender, sales by goods, sales lines, laid
// out for the receipt printer in use) with the handover to the next operator, and what both shift
// windows share: the period's conditions and the date menu.
#include "client_shell/printing/ReportRenderer.h"
#include "client_shell/printing/ReportTemplate.h"
#include "server_access/ClientDataSet.h"
#include <QDate>
#include <QDateTime>
#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace pos {

class TForm1;

// The shift's sale headers: the operator's terminal sales ("LS…", kind 1) in the period, both ends
// included; alias h.
QString shiftHeads(const QString& op, const QDateTime& from, const QDateTime& to);
// Their movement rows (kind 4) joined to the heads h, alias a.
QString shiftRows(const QString& op, const QDateTime& from, const QDateTime& to);

// The date menu: "今天", "昨天", "本周", "本月", "本年", "所有", each from 00:00:00 of its first day to
// 23:59:59 of today (yesterday for "昨天").
QStringList shiftMenuChoices();
void shiftMenuRange(const QString& choice, const QDate& today, QDateTime& from, QDateTime& to);
// Fills a menu with the choices; picked gets the chosen period.
void fillShiftMenu(QMenu* menu, const std::function<void(const QDateTime&, const QDateTime&)>& picked);

// The report layouts by the receipt style ([F_xp] RadioButton1): 1 the 76 mm, 3 the 58 mm, 0 or 2
// the ordinary ones; false for any other style (no report).
enum class ShiftReport { Totals, Summary, Lines };
bool shiftLayout(ShiftReport report, int style, tp::report::Template& out);
// The receipt style of the settings, 1 when unset.
int receiptStyle();

class TF_jb : public QDialog {
    Q_OBJECT
public:
    explicit TF_jb(TForm1* form, QWidget* parent = nullptr);

    void statistics(); // "统计"
    void print();      // "打印": the report of the page shown
    void handover();   // "交班"
    void setPeriod(const QDateTime& from, const QDateTime& to);

    // The laid-out reports of the last statistics (empty documents when the style has none).
    const tp::report::Document& document(ShiftReport r) const { return m_docs[int(r)]; }
    tp::report::ReportData data[3];
    tp::ClientDataSet CDS_hz{QStringLiteral("CDS_jbhz")}; // sales summary
    tp::ClientDataSet CDS_mx{QStringLiteral("CDS_jbmx")}; // sales lines

    QDateTimeEdit* DateTime1 = nullptr;
    QDateTimeEdit* DateTime2 = nullptr;
    QPushButton* Button_tj = nullptr;
    QPushButton* Button_date = nullptr;
    QPushButton* Button_dy = nullptr;
    QPushButton* Button_jb = nullptr;
    QPushButton* Button_tc = nullptr;
    QTabWidget* Pages = nullptr;
    QLabel* Preview[3] = {};

    // How a report is printed: without dialog on its printer; tests replace it.
    static std::function<bool(const tp::report::Document&)> printer;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showPreview(int page);
    TForm1* m_form;
    tp::report::Document m_docs[3];
};

} // namespace pos
