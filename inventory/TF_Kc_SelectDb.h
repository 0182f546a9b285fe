#pragma once
// "选择调拨单": the chooser of waiting, approved and rejected transfers (TempSheet kind 78) of the
// transfer form. It opens with an empty list; "选中" closes with OK and leaves the row current in
// CDS_Dj (id, W_Name, W_Name1, Date_Time, Personnel_Name, dj_bz, SaveZT).
#include <QDialog>

class DBGridEh;
class QComboBox;
class QLabel;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_Kc_SelectDb : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kc_SelectDb(QWidget* parent = nullptr);
    ~TF_Kc_SelectDb() override;

    QComboBox* AdvComboBox1 = nullptr; // "调出仓库："
    QComboBox* AdvComboBox2 = nullptr; // "调入仓库："
    QComboBox* AdvComboBox3 = nullptr; // "审核状态："
    QPushButton* BitBtn1 = nullptr;    // "查询"
    QPushButton* BitBtn2 = nullptr;    // "选中"
    QPushButton* BitBtn3 = nullptr;    // "退出"
    QPushButton* BitBtn4 = nullptr;    // "导出" of the lines
    DBGridEh* DBGridEh1 = nullptr;
    DBGridEh* DBGridEh2 = nullptr;
    QLabel* Label_id = nullptr;
    tp::ClientDataSet* CDS_Dj = nullptr;
    tp::ClientDataSet* CDS_Mx = nullptr;

public slots:
    void Query();
    void showLines();
    void choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
