#pragma once
// The goods list window ("商品信息", docked as "F_Part"): the goods category tree and the goods
// list, adding and changing goods through the goods dialog, deleting, disabling, moving goods
// between categories, the stock detail of the current goods, export and print.
#include "MasterList.h"

class QAction;
class QMenu;
class QPushButton;
class TF_PartBasic;

class TF_Part : public TMasterList {
    Q_OBJECT
public:
    explicit TF_Part(QWidget* parent = nullptr);

    QPushButton* SpeedButton1 = nullptr; // 隐藏类型 / 显示类型 (F2)
    QPushButton* SpeedButton2 = nullptr; // 添加商品 (F3)
    QPushButton* SpeedButton3 = nullptr; // 修改商品 (F4)
    QPushButton* SpeedButton4 = nullptr; // 删除商品 (F5)
    QPushButton* SpeedButton5 = nullptr; // 批量调价 (F6)
    QPushButton* SpeedButton6 = nullptr; // 导出商品 (F7)
    QPushButton* SpeedButton7 = nullptr; // 导入商品 (F8)
    QPushButton* SpeedButton8 = nullptr; // 打印 (F9)
    QPushButton* SpeedButton9 = nullptr; // 退出 (Esc)
    QMenu* PopupMenu1 = nullptr;         // the goods grid's menu
    QAction* N_Disable = nullptr;        // 禁用商品 (ticked when the current goods is disabled)
    QAction* N_ChangeCode = nullptr;     // 更换商品编号
    QAction* N_StockDetail = nullptr;    // 显示库存明细
    QAction* N_DisableEmpty = nullptr;   // 禁用0库存商品
    DBGridEh* DBGridEh2 = nullptr;       // stock detail of the current goods
    tp::ClientDataSet* CDS_Stock = nullptr;

    tp::ClientDataSet* CDS_Spxx() const { return dataSet(); }

public slots:
    void ToggleTypes();
    void AddGoods();
    void EditGoods();
    void DeleteGoods();
    void SetPrices();
    void ExportGoods();
    void ImportGoods();
    void PrintGoods();
    void DisableGoods();
    void DisableEmptyGoods();
    void ChangeCode();
    void ShowStockDetail(bool on);

protected:
    int deleteOne(TServerMethods1Client& server, const QString& code) override;
    int deleteMany(TServerMethods1Client& server, const QStringList& codes) override;
    int moveToType(TServerMethods1Client& server, const QString& typeCode, const QStringList& codes) override;

private:
    void refreshStockDetail();
    // The stored goods listed and the dialog's category edits taken over.
    void afterDialog(TF_PartBasic& dialog);
};
