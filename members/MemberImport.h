#pragma once
// Member import ("导入会员信息"): every data row of a spreadsheet becomes a new member
// (Update_hyxx, zt 0) with the member dialog's packet less its WeChat fields.
#include "client_shell/documents/ImportWizard.h"

class TF_M_InputMerber_New : public TImportWizard {
    Q_OBJECT
public:
    explicit TF_M_InputMerber_New(QWidget* parent = nullptr);

    // A cell as a date "yyyy-MM-dd" (date cells, "yyyy-m-d" texts); empty when it is none.
    static QString dateText(const QString& cell);
    // A birthday cell (a date, or "mm-dd") as the record keeps it, "MM-dd"; empty when it is none.
    static QString birthdayText(const QString& cell);

protected:
    void importRow(int row, QString& name) override;
};
