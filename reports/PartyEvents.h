#pragma once
// The event list of one side's party: the document heads of a period (documents, returns and
// payments with the opening balances), newest first, each opening its document in the viewer of
// its kind. The supplier and the customer event lists are its two sides.
#include "client_shell/queries/QueryForm.h"

#include <QStringList>

struct PartyEventSide {
    TQueryForm::Setup setup;
    QStringList events;     // the 事件类型 box: all events, then the kinds Dj_zt 1, 2 and 3
    QStringList kindTexts;  // the 事件类型 column for Dj_zt 1, 2 and 3
    QString dataSet;        // the list's dataset name
    QString viewAction;     // the grid menu's 查看单据
    QString table;          // PJ_RK or PJ_CK
    QString partyId, partyName, partyTitle;
    QString due, dueTitle, paid, paidTitle; // the amount due and the amount paid
    QString moneyPaid; // the money a payment moved (SF, SS): a payment head keeps its paid column 0
    bool (*view)(int Dj_zt, const QString& number) = nullptr;
};

class TPartyEvents : public TQueryForm {
    Q_OBJECT
public:
    TPartyEvents(PartyEventSide side, QWidget* parent = nullptr);

    tp::ClientDataSet* CDS = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // the event kind

public slots:
    // The current row's document in the viewer of its kind; nothing on an empty list.
    void viewDocument();

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }

private:
    PartyEventSide m_side;
};
