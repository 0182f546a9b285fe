#pragma once
// "设置条码打印数量": the label quantity of one goods, stored on the server.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_TM_SL : public QDialog {
    Q_OBJECT
public:
    explicit TF_TM_SL(QWidget* parent = nullptr);

    // The goods shown and its present quantity.
    void setGoods(const QString& pid, const QString& name, const QString& unit, const QString& type,
                  const QString& brand, int quantity);
    // The quantity stored by the last successful save.
    int quantity() const { return m_quantity; }

    QLabel* Label_ID = nullptr;
    QLabel* Label_Name = nullptr;
    QLabel* Label_Unit = nullptr;
    QLabel* Label_Type = nullptr;
    QLabel* Label_Brand = nullptr;
    QLineEdit* Edit1 = nullptr; // "打印数量："
    QPushButton* BitBtn1 = nullptr; // "保存(F5)"
    QPushButton* BitBtn2 = nullptr; // "退出(Esc)"

private:
    void save();
    QString m_pid;
    int m_quantity = 0;
};
