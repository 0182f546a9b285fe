#pragma once
// "分店设置": the branch list and the branch dialog. The head office "01" cannot be stopped or
// deleted; a branch still named by operators, employees, documents, money records, members or
// repairs is not deleted.
#include "client_shell/widgets/ListDialog.h"
#include "RecordDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_ChainAdd : public TRecordDialog {
    Q_OBJECT
    Q_PROPERTY(QString Old_Chain_Name MEMBER Old_Chain_Name)
public:
    explicit TF_ChainAdd(QWidget* parent = nullptr);
    QString Old_Chain_Name;
    QLineEdit* AdvEdit1 = nullptr; // "分店编号："
    QLineEdit* AdvEdit2 = nullptr; // "分店名称："
    QLineEdit* AdvEdit3 = nullptr; // "联系电话："
    QLineEdit* AdvEdit4 = nullptr; // "联系地址："
    QLineEdit* AdvEdit5 = nullptr; // "备注信息："
    QCheckBox* CheckBox1 = nullptr; // "是否停止使用"
    QPushButton* BitBtn1 = nullptr; // "保存(F5)"
    QPushButton* BitBtn2 = nullptr; // "退出(Esc)"

protected:
    bool checkInputs() override;
    bool store(int zt) override;
    void resetForNext() override;
};

class TF_Chain : public TListDialog {
    Q_OBJECT
public:
    explicit TF_Chain(QWidget* parent = nullptr);
    tp::ClientDataSet* CDS_Chain = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "显示禁用分店"
    QPushButton* BitBtn1 = nullptr; // "添加分店" F2
    QPushButton* BitBtn2 = nullptr; // "修改分店" F3
    QPushButton* BitBtn3 = nullptr; // "删除分店" F4
    QPushButton* BitBtn4 = nullptr; // "导出分店" F5
    QPushButton* BitBtn5 = nullptr; // "打印" F6
    QPushButton* BitBtn6 = nullptr; // "退出" Esc
    QMenu* PopupMenu1 = nullptr;

    void Query();
    void Add();
    void Change();
    void Delete();

protected:
    void done(int result) override;
};
