#pragma once
// "设置本单折扣": one discount rate for every line of the open sale or return. A rate above 1 is
// never accepted.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TF_bdzk : public QDialog {
    Q_OBJECT
public:
    explicit TF_bdzk(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr;  // "本单折扣："
    QPushButton* Button1 = nullptr; // "保存(F5)"
    QPushButton* Button2 = nullptr; // "退出(Esc)"

    double rate() const;
    // "保存(F5)", F5 or Enter: accepts a rate of at most 1.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
