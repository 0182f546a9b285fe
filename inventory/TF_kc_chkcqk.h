#pragma once
// "串号库存情况": every serial unit in stock with its days in stock, in one warehouse or all of
// them, found by goods or serial number; "修改" corrects colour, configuration and price of the
// unit, or of every in-stock unit of its goods, through TF_xgxx.
#include "client_shell/queries/QueryForm.h"

class TF_kc_chkcqk : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_kc_chkcqk(QWidget* parent = nullptr);

    QPushButton* SpeedButton_xg = nullptr; // "修改"
    tp::ClientDataSet* CDS_Dj = nullptr;

    // The unit edit: one unit in stock by its movement row, or every in-stock serial unit of the
    // goods. With transferCost (the stock overview editing a transferred-in unit) the price is also
    // the cost: of that row, or of every transferred-in row of the goods still in stock, in the same
    // statement. True when the server stored it.
    static bool editUnits(bool allUnits, qint64 autoId, const QString& pid, const QString& colour, const QString& configuration,
                          double price, bool transferCost = false);

    // The unit list's statement for the criteria as they stand.
    QString statement() const;

public slots:
    void editUnit();   // "修改"
    void copySerial(); // "复制串号"

protected:
    void runQuery(int tab) override;
};
