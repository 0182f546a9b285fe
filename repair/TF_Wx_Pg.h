#pragma once
// "维修派工": the estimated in-shop orders and those dispatched; add, change and cancel the dispatch.
#include "RepairList.h"

class TF_Wx_Pg : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Pg(QWidget* parent = nullptr);

    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Cancel = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Wx = nullptr;

public slots:
    void Add();
    void Modify();
    void CancelDispatch();

private:
    void openDialog(bool change);
    // The undo's posting key, kept for its order until the undo is answered, so that a retry after
    // a lost answer is answered as done.
    QString m_undoOrder, m_undoKey;
};
