#pragma once
// "仓库设置": the warehouse list and its name dialog. The session's own warehouses follow what is
// added, renamed and deleted here.
#include "client_shell/widgets/ListDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_Set_Ware_Add : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int T_ZT MEMBER T_ZT)
public:
    explicit TF_Set_Ware_Add(QWidget* parent = nullptr);
    int T_ZT = 1; // 1 add, 2 rename
    QString Ware_Name_Old;
    QLineEdit* AdvEdit1 = nullptr;  // "仓库名称："
    QPushButton* BitBtn1 = nullptr; // "保存"
    QPushButton* BitBtn2 = nullptr; // "退出"
    void Save();
};

class TF_Set_WareHouse : public TListDialog {
    Q_OBJECT
public:
    explicit TF_Set_WareHouse(QWidget* parent = nullptr);
    tp::ClientDataSet* CDS_Ware = nullptr;
    QPushButton* BitBtn1 = nullptr; // "添加仓库" F2
    QPushButton* BitBtn2 = nullptr; // "修改仓库" F3
    QPushButton* BitBtn3 = nullptr; // "删除仓库" F4
    QPushButton* BitBtn4 = nullptr; // "退出" Esc

    void Add();
    void Change();
    void Delete();
};
