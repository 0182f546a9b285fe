#pragma once
// "维修估价": the in-shop orders registered or estimated; add, change and cancel the estimate.
#include "RepairList.h"

class TF_Wx_Gjpg : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Gjpg(QWidget* parent = nullptr);

    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Cancel = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Wx = nullptr;

public slots:
    void Add();
    void Modify();
    void CancelEstimate();

private:
    void openDialog(bool change);
};
