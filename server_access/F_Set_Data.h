#pragma once
// The server-address dialog "数据库设置" of the start-up connect loop: test an address, then save it.
// Closing it any other way than by saving ends the program.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TF_Set_Data : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Data(QWidget* parent = nullptr);
    ~TF_Set_Data() override;

    QLineEdit* Edit1;    // server address
    QLabel* Label1;
    QLineEdit* Edit2;    // port
    QLabel* Label2;
    QPushButton* Button1; // 测试
    QPushButton* Button2; // 保存, enabled by a successful test
    QPushButton* Button3; // 退出

    // Every close but OK ends the program (U_Public::ExitProgram(0)).
    void done(int r) override;

public slots:
    void Button1Click();
    void Button2Click();
};

// The dialog while it exists.
extern TF_Set_Data* F_Set_Data;
