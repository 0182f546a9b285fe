#pragma once
// Goods import ("导入商品信息"): every data row of a spreadsheet becomes a new goods record
// (as Update_Spxx with zt 0 makes it), optionally with an opening quantity and cost in one of the
// operator's warehouses. The rows go to the server kBatch at a time (Update_Spxx_Pl), which answers
// each row; the log then shows them one by one.
#include "client_shell/documents/ImportWizard.h"

#include <QHash>

class QLabel;
namespace tp {
class ClientDataSet;
}

class TF_M_Input_new : public TImportWizard {
    Q_OBJECT
public:
    explicit TF_M_Input_new(QWidget* parent = nullptr);

    QLabel* Label_Ware = nullptr;    // 存放仓库：
    QComboBox* ComboBox1 = nullptr;  // the warehouse, shown while "库存数量" is mapped

    // Sheet rows per call.
    static constexpr int kBatch = 200;

protected:
    bool readyToImport() override;
    void importRow(int row, QString& name) override;
    void mappingChanged(int row) override;

private:
    // Sends the rows from `first` on, up to kBatch and to the first blank code, and keeps what the
    // server answered for each.
    void sendFrom(int first);
    void appendRecord(tp::ClientDataSet& ds, int row) const;

    struct Answer {
        bool imported = false;
        bool callFailed = false; // the whole call failed: message is the reason as it stands
        QString message;
    };
    QHash<int, Answer> m_answers; // by sheet row, for the rows sent and not yet logged
};
