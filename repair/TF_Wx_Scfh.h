#pragma once
// "送厂返回": the orders at a repair point and those back; record, change and cancel the return,
// and text the customer that the device is ready; filtered by state and by repair point.
#include "RepairList.h"

class QAction;
class QComboBox;

class TF_Wx_Scfh : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Scfh(QWidget* parent = nullptr);

    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Cancel = nullptr;
    QAction* N_Sms = nullptr; // 发取机短信, only on a returned order
    QComboBox* AdvComboBox_Wxd = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Wx = nullptr;

public slots:
    void Add();
    void Modify();
    void CancelReturn();

private:
    void openDialog(bool change);
};
