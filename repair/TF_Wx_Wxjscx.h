#pragma once
// "维修结算查询": the settled orders of both routes by their pickup date, with their repair items
// and their replacement parts on two further tabs. Read-only; "导出" and "打印" take the orders
// grid whichever tab is shown; only the orders grid keeps its layout.
#include "RepairList.h"

class TF_Wx_Wxjscx : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Wxjscx(QWidget* parent = nullptr);

    enum Tab { OrdersTab = 0, ItemsTab = 1, PartsTab = 2 };
    DBGridEh* DBGridEh1 = nullptr; // orders
    DBGridEh* DBGridEh2 = nullptr; // repair items
    DBGridEh* DBGridEh3 = nullptr; // parts

protected:
    // The three result sets of the one set of criteria, whichever tab is shown.
    void runQuery(int tab) override;
    void SaveGridLayouts() override;

private:
    void queryLines(int tab, int kind);
};
