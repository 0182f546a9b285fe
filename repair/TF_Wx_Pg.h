#pragma once
// "维修派工": the estimated in-shop orders and those dispatched; add, change and cancel the
// dispatch. The cancel first has the server undo the parts issue.
#include "RepairList.h"

class TF_Wx_Pg : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Pg(QWidget* parent = nullptr);

private:
    bool undoIssue(const repair::Shown& order);
    struct UndoKey {
        QString order, key;
    };
    UndoKey m_undo; // the undo's posting key and the order it is for
};
