#pragma once
// "商品串号查询": the in-stock serial units of one goods in the opener's warehouses, oldest first,
// with the receipt or sales return a unit came in by (F4, double click). F2 export, F3 print,
// Esc closes; the grid layout lives in Grid.ini under "F_Batch".
#include <QDialog>
#include <QStringList>

class DBGridEh;
class QLabel;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_Batch : public QDialog {
    Q_OBJECT
public:
    explicit TF_Batch(QWidget* parent = nullptr);

    QLabel* Label_ck = nullptr;   // "仓库名称："
    QLabel* Label_spbm = nullptr; // "商品编号："
    QLabel* Label_spmc = nullptr; // "商品名称："
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Batch = nullptr;
    QPushButton* BitBtn_dc = nullptr; // "导出"
    QPushButton* BitBtn_dy = nullptr; // "打印"
    QPushButton* BitBtn_ck = nullptr; // "查看单据"
    QPushButton* BitBtn_tc = nullptr; // "退出"

    // Lists the goods' units in these warehouses (busy cursor); warehouseText is the opener's box.
    void OpenDate(const QString& pid, const QString& name, const QString& warehouseText, const QStringList& warehouses);

public slots:
    void viewDocument(); // "查看单据": the purchase receipt (kind 2) or sales return (kind 5)

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;
};
