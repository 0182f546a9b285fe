#pragma once
// The dialogs of the local data: "下载服务器数据" (the download with its six groups) and
// "切换网络状态" (on-line or off-line while the terminal runs).
#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace pos {

class TF_Update_Server : public QDialog {
    Q_OBJECT
public:
    explicit TF_Update_Server(QWidget* parent = nullptr);
    // "开始下载(F5)": the download of the ticked groups and its outcome box.
    void start();

    QCheckBox* CheckBox[6] = {}; // goods, stock, members, operators, warehouses, member types
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button_start = nullptr;
    QPushButton* Button_exit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
};

class TF_Net_ZT : public QDialog {
    Q_OBJECT
public:
    explicit TF_Net_ZT(QWidget* parent = nullptr);
    void testConnection(); // "测试连接(F3)"
    void confirm();        // "确定(F4)"

    QRadioButton* RadioButton_lw = nullptr; // on-line
    QRadioButton* RadioButton_dw = nullptr; // off-line
    QPushButton* Button_test = nullptr;
    QPushButton* Button_ok = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool connectServer();
};

} // namespace pos
