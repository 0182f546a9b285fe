#pragma once
// Goods import ("导入商品信息"): every data row of a spreadsheet becomes a new goods record
// (Update_Spxx, zt 0), optionally with an opening quantity and cost in one of the operator's
// warehouses.
#include "client_shell/documents/ImportWizard.h"

class QLabel;

class TF_M_Input_new : public TImportWizard {
    Q_OBJECT
public:
    explicit TF_M_Input_new(QWidget* parent = nullptr);

    QLabel* Label_Ware = nullptr;    // 存放仓库：
    QComboBox* ComboBox1 = nullptr;  // the warehouse, shown while "库存数量" is mapped

protected:
    bool readyToImport() override;
    void importRow(int row, QString& name) override;
    void mappingChanged(int row) override;
};
