#pragma once
// "选择串号": the sold units a serial lookup found, one column "串号"; the caller hands its rows in
// and reads the current row after OK.
#include <QDialog>

class DBGridEh;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_SelectCh : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectCh(tp::ClientDataSet* rows, QWidget* parent = nullptr);

    DBGridEh* DBGridEh1 = nullptr;
    QPushButton* SpeedButton1 = nullptr; // 选中
    QPushButton* SpeedButton2 = nullptr; // 退出

public slots:
    void Choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tp::ClientDataSet* m_rows;
};
