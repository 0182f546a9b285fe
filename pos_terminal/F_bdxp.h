#pragma once
// "补打小票": the operator's sales of a period (by handler and number), their lines, and the reprint
// of the chosen sale's receipt with change 0.
#include "server_access/ClientDataSet.h"

#include <QDialog>

class DBGridEh;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

namespace pos {

class TF_bdxp : public QDialog {
    Q_OBJECT
public:
    // handlers: the sale window's handler list; its first entry becomes "所有员工".
    explicit TF_bdxp(const QStringList& handlers, QWidget* parent = nullptr);
    ~TF_bdxp() override;

    void OpenDj();
    void openLines();
    // "打印(F5)"
    void printCurrent();
    // The quick periods: "今天", "昨天", "本周", "本月", "本年", "所有".
    void quickPeriod(const QString& name);

    tp::ClientDataSet CDS_Dj{QStringLiteral("CDS_Dj")};
    tp::ClientDataSet CDS_Mx{QStringLiteral("CDS_Mx")};
    QComboBox* ComboBox_jbr = nullptr;
    QLineEdit* Edit_djh = nullptr;
    QDateTimeEdit* DateTimePicker1 = nullptr;
    QDateTimeEdit* DateTimePicker2 = nullptr;
    DBGridEh* DBGridEh_dj = nullptr;
    DBGridEh* DBGridEh_mx = nullptr;
    QPushButton* Button_print = nullptr;
    QPushButton* Button_more = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    bool m_followLines = true;
};

} // namespace pos
