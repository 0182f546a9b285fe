#pragma once
// "选择会员": the active members, searched by number, name, short name or phone and filtered by
// type; F12 reads a member card into the search box and queries. The caller reads M_ID, M_Name,
// M_Tel and M_Address of the current row after OK.
#include <QDialog>

class DBGridEh;
class QComboBox;
class QLineEdit;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_SelectMember : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectMember(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;          // 会员编号或姓名
    QComboBox* AdvComboBox1 = nullptr;   // 会员类型 ("所有类型" first)
    QPushButton* SpeedButton1 = nullptr; // 查询
    QPushButton* SpeedButton2 = nullptr; // 选中
    QPushButton* SpeedButton3 = nullptr; // 退出
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Hy = nullptr;

public slots:
    void Query();
    void Choose();
    void ReadCard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
