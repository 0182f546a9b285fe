#pragma once
// "条码打印": the goods list with a label quantity per goods (kept on the server), and the print
// of that many labels of every listed goods through the workstation's label sheet.
#include "client_shell/DockForm.h"

class DBGridEh;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace tp {
class ClientDataSet;
}

class TF_Set_BarCode : public TDockForm {
    Q_OBJECT
public:
    explicit TF_Set_BarCode(QWidget* parent = nullptr);

    void Query();        // "查询"
    void SetQuantity();  // "设置数量"
    void ClearCurrent(); // "清除当前打印数量"
    void ClearAll();     // "清除所有打印数量"
    void Setup();        // "条码设置"
    void PrintLabels();  // "打印条码"
    void takeCategory(); // "确定" on the category panel

    tp::ClientDataSet* CDS_Tm = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
    QLineEdit* RzButtonEdit1 = nullptr; // "商品类型："
    QToolButton* BtnCategory = nullptr;
    QFrame* Panel1 = nullptr;           // the category panel
    QTreeWidget* RzTreeView1 = nullptr;
    QPushButton* BtnTreeOk = nullptr;
    QPushButton* BtnTreeCancel = nullptr;
    QLineEdit* Edit1 = nullptr;         // "商品编码或名称："
    QCheckBox* CheckBox1 = nullptr;     // "只显示有数量的记录"
    QPushButton* BtnQuery = nullptr;
    QPushButton* BtnSetSl = nullptr;
    QToolButton* BtnClear = nullptr;
    QMenu* ClearMenu = nullptr;
    QPushButton* BtnSetup = nullptr;
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnExit = nullptr;
    QMenu* PopupMenu1 = nullptr;

protected:
    void SaveGridLayouts() override;

private:
    QString m_categoryFilter; // quoted codes of the chosen category and its descendants
};

// Registers "条码打印" and "报表设计" with the form registry.
void registerPrintForms();
