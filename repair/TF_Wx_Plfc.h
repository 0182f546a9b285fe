#pragma once
// "批量返厂": the registered orders of the repair point route (the own branch's only without rights
// item 8.12), ticked ones sent together to one repair point. Each order's move is checked; the
// orders that could not be sent are named in one message and the dialog stays open on them.
#include <QDialog>

class DBGridEh;
class QPushButton;
class TSendBox;
namespace tp {
class ClientDataSet;
}

class TF_Wx_Plfc : public QDialog {
    Q_OBJECT
public:
    explicit TF_Wx_Plfc(QWidget* parent = nullptr);
    ~TF_Wx_Plfc() override;

    // Ticks or clears the row of the order.
    bool tick(const QString& id, bool on);

public slots:
    bool save();

public:
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Select = nullptr;
    TSendBox* Send = nullptr;
    QPushButton* Button1 = nullptr; // 确定返厂
    QPushButton* Button2 = nullptr; // 退出(Esc)
};
