#pragma once
// "打开盘点单": the saved, unposted stocktaking sheets of the operator's branch, to reopen one into
// the sheet it was given (OK) or delete one.
#include <QDialog>

class DBGridEh;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;
namespace tp {
class ClientDataSet;
}

class TF_OpenPD : public QDialog {
    Q_OBJECT
public:
    explicit TF_OpenPD(tp::ClientDataSet& sheet, QWidget* parent = nullptr);

    QComboBox* AdvComboBox1 = nullptr; // "盘点仓库："
    QComboBox* AdvComboBox2 = nullptr; // "操作员："
    QCheckBox* CheckBox1 = nullptr;    // "盘点时间"
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QToolButton* SpeedButton5 = nullptr; // "更多查询"
    QPushButton* SpeedButton1 = nullptr; // "查询"
    QPushButton* SpeedButton3 = nullptr; // "删除"
    QPushButton* SpeedButton2 = nullptr; // "选中"
    QPushButton* SpeedButton4 = nullptr; // "退出"
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Pd = nullptr;
    QLabel* StatusBar1 = nullptr;

    // The chosen sheet's header (after OK).
    QString warehouse, date, number, handler;
    bool serial = false;

public slots:
    void Query();
    void SpeedButton2Click(); // "选中"
    void deleteSheet();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tp::ClientDataSet& m_sheet;
};
