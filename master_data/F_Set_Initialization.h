#pragma once
// "系统初始化" (the server clears the account set in one of four modes) and "升级数据库" (the server
// brings the structure up to date). The client only chooses, calls and reports.
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class TF_Set_Initialization : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Initialization(QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr; // 1 "清除所有信息，只保留基本信息"
    QRadioButton* RadioButton2 = nullptr; // 2 "清除所有信息，只保留admin用户"
    QRadioButton* RadioButton3 = nullptr; // 3 "清除所有营业数据，保留库存数据"
    QRadioButton* RadioButton4 = nullptr; // 4 "清除指定时间段的营业数据"
    QDateEdit* DateTimePicker1 = nullptr; // "营业时间"
    QDateEdit* DateTimePicker2 = nullptr; // "至"
    QLabel* Label1 = nullptr;             // the backup note
    QPushButton* BitBtn1 = nullptr;       // "确定"
    QPushButton* BitBtn2 = nullptr;       // "退出"

    int mode() const;
    void Start();

private:
    void modeChanged();
};

class TF_SET_UpdateDB : public QDialog {
    Q_OBJECT
public:
    explicit TF_SET_UpdateDB(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "开始升级数据库"

    void Start();
};
