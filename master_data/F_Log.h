#pragma once
// "查看日志": the operation log by period and operator; purging the whole log needs its own right.
#include <QDialog>

class DBGridEh;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_Log : public QDialog {
    Q_OBJECT
public:
    explicit TF_Log(QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1 = nullptr; // "查询时间："
    QDateEdit* DateTimePicker2 = nullptr; // "至"
    QComboBox* ComboBox1 = nullptr;       // "操作员：", first entry "所有操作员"
    QPushButton* BitBtn1 = nullptr;       // "查询"
    QPushButton* BitBtn2 = nullptr;       // "删除日志" (F2)
    QPushButton* BitBtn3 = nullptr;       // "退出" (Esc)
    DBGridEh* DBGridEh1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    tp::ClientDataSet* CDS_Log = nullptr;

    void Query();
    void Purge();
    // The statement of the query for the chosen period and operator.
    QString QuerySql() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
