#pragma once
// The delete reason asked before a posted document is deleted ("删除单据"). The caller fills the
// document's number, party, date and warehouse; on OK reason() is what it sends with the deletion.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TF_Delete_dj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Delete_dj(QWidget* parent = nullptr);

    // The trimmed text of Memo1.
    QString reason() const;

    QLabel* Label1 = nullptr; // "单据号码："
    QLabel* Label2 = nullptr; // document number
    QLabel* Label3 = nullptr; // "单位名称："
    QLabel* Label4 = nullptr; // party
    QLabel* Label5 = nullptr; // "单据日期："
    QLabel* Label6 = nullptr; // date
    QLabel* Label7 = nullptr; // "仓库名称："
    QLabel* Label8 = nullptr; // warehouse
    QLabel* Label9 = nullptr; // "删除原因："
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "确定"
    QPushButton* BitBtn2 = nullptr; // "退出"

private:
    void confirm();
};
