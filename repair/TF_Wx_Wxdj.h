#pragma once
// "维修登记": the registered orders (state 0, every route); add, change and delete them, reprint
// the intake receipt. The delete is checked: only an order still registered is deleted.
#include "RepairList.h"
#include "RepairReceipt.h"

class QMenu;

class TF_Wx_Wxdj : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Wxdj(QWidget* parent = nullptr);

    QPushButton* SpeedButton_Delete = nullptr;
    QMenu* PopupMenu_Print = nullptr; // 打印维修单, 打印维修记录

    // The current row's intake values.
    repair::IntakeValues rowValues() const;

public slots:
    void Add();
    void Modify();
    void Remove();
    void PrintReceipt();
};
