#pragma once
// "维修点设置": the repair points, with their dialog; a double-click changes the point.
#include "MasterList.h"

class TF_Wx_Wxd : public TRepairMasterList {
    Q_OBJECT
public:
    explicit TF_Wx_Wxd(QWidget* parent = nullptr);

protected:
    void runQuery(int tab) override;
    TRepairMasterDialog* makeDialog() override;
    void fillChange(TRepairMasterDialog* d) override;
};
