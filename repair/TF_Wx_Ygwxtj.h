#pragma once
// "员工维修统计": the settled in-shop orders by their pickup date, summed per technician (count,
// cost, charge, commission) and listed one by one. Read-only; export and print take the active
// tab's grid, the print titled with the tab's caption.
#include "RepairList.h"

class QComboBox;

class TF_Wx_Ygwxtj : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Ygwxtj(QWidget* parent = nullptr);

    enum Tab { SummaryTab = 0, DetailTab = 1 };
    QComboBox* AdvComboBox_Yg = nullptr; // "所有员工", then the active employees
    DBGridEh* DBGridEh1 = nullptr;       // summary
    DBGridEh* DBGridEh2 = nullptr;       // detail

protected:
    // Both result sets, whichever tab is shown.
    void runQuery(int tab) override;
    QString printTitle(int tab) const override { return tabCaption(tab); }
};
