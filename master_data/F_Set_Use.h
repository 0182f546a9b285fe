#pragma once
// "操作员设置": the operator list, the operator dialog (name, password, login flags, warehouses,
// branch) and, from the list, the rights editor. No client reads a stored password.
#include <QDialog>
#include <QStringList>

class DBGridEh;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
namespace tp {
class ClientDataSet;
}

class QListWidgetItem;

class TF_Set_UseAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_UseAdd(QWidget* parent = nullptr);
    QString UsesID;          // the operator's id; empty when adding
    QString Uses_name;       // the name before editing
    QStringList Chain_ID_List; // branch ids in the order of the branch box

    QLineEdit* AdvEdit1 = nullptr;  // "操作员姓名："
    QLineEdit* AdvEdit2 = nullptr;  // "操作员密码："
    QLineEdit* AdvEdit3 = nullptr;  // "请确认密码："
    QCheckBox* CheckBox1 = nullptr; // "后台操作权限"
    QCheckBox* CheckBox2 = nullptr; // "前台操作权限"
    QCheckBox* CheckBox4 = nullptr; // "手机端操作权限"
    QListWidget* CheckListBox1 = nullptr; // "选择该操作员可操作的仓库"
    QComboBox* ComboBox1 = nullptr;   // "所属分店："
    QToolButton* SpeedButton1 = nullptr; // "+"
    QPushButton* BitBtn1 = nullptr;   // "保存(F5)"
    QPushButton* BitBtn2 = nullptr;   // "退出(Esc)"

    QStringList tickedWarehouses() const;
    void tickWarehouse(const QString& name);
    void AddBranch();
    void Save();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QListWidgetItem* m_pressed = nullptr; // the warehouse pressed on its name, and its state then
    Qt::CheckState m_pressedState = Qt::Unchecked;
};

class TF_Set_Use : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Use(QWidget* parent = nullptr);
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_User = nullptr;
    QPushButton* BitBtn1 = nullptr; // "添加" F2
    QPushButton* BitBtn2 = nullptr; // "修改" F3
    QPushButton* BitBtn3 = nullptr; // "删除" F4
    QPushButton* BitBtn4 = nullptr; // "授权" F5
    QPushButton* BitBtn5 = nullptr; // "退出" Esc
    QLabel* StatusBar1 = nullptr;

    void Query();
    void Add();
    void Change();
    void Delete();
    void Authorize();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool hasRow() const;
};
