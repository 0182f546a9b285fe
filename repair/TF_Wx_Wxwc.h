#pragma once
// "维修完成": the dispatched in-shop orders and those completed; add, change and cancel the
// completion, and text the customer that the device is ready.
#include "RepairList.h"

class QAction;

class TF_Wx_Wxwc : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Wxwc(QWidget* parent = nullptr);

    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Cancel = nullptr;
    QAction* N_Sms = nullptr; // 发取机短信, only on a completed order
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Wx = nullptr;

public slots:
    void Add();
    void Modify();
    void CancelCompletion();

private:
    void openDialog(bool change);
};
