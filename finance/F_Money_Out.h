#pragma once
// The expense list (TF_Money_Out, "费用支出") and the other-income list (TF_Money_In, "其它收入"):
// one query window over the money records of its kind (MoneyKind) for a period, summed per name
// on the first page and one by one on the second; adds, changes and deletes them through the
// record dialog TMoneyRecordDialog. Both pages are filled by one query, whichever page is shown.
#include "MoneyRecordDialog.h"

#include "client_shell/queries/QueryForm.h"

class QComboBox;

class TF_Money_Out : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_Money_Out(const MoneyKind& kind, QWidget* parent = nullptr);

    const MoneyKind& kind() const { return m_kind; }

    QComboBox* AdvComboBox4 = nullptr;    // the name filter: "所有", then the names of the kind
    QPushButton* SpeedButton_Add = nullptr; // "添加支出" / "添加收入"

    void Add();
    void Change();
    void Delete();
    // The summary row's name chosen in the filter, the query, the detail page.
    void ShowDetail();

protected:
    void runQuery(int tab) override;

private:
    // After a dialog: its name list becomes the filter's, the choice kept ("所有" when gone).
    void takeNames(const QComboBox* names);
    // The dialog's OK, then the query; the record of id (when given) made current.
    bool runDialog(TMoneyRecordDialog& d, int id);

    const MoneyKind& m_kind;
    int m_summary = 0, m_detail = 1;
};
