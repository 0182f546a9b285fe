#pragma once
// Customer import ("导入客户信息"): every data row of a spreadsheet becomes a new customer
// (Update_Khxx, zt 0); the type travels as its caption and the server finds its code.
#include "client_shell/documents/ImportWizard.h"

class TF_InputCustomer : public TImportWizard {
    Q_OBJECT
public:
    explicit TF_InputCustomer(QWidget* parent = nullptr);

protected:
    void importRow(int row, QString& name) override;
};
