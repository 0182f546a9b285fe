#pragma once
// Member types: the dialog that adds or changes one type (TF_M_TypeBasic), the type list with its
// commands (TMemberTypeList, shown by the docked list TF_member_hylx and by the member centre's type
// tab), and the list form itself.
#include "client_shell/DockForm.h"
#include "server_access/ClientDataSet.h"

#include <QDialog>
#include <functional>

class DBGridEh;
class DecimalEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

// Openers of a change set Tag (the type's id; 0: add), M_T_Name (the old name) and the boxes.
class TF_M_TypeBasic : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(QString M_T_Name MEMBER M_T_Name)
public:
    explicit TF_M_TypeBasic(QWidget* parent = nullptr);

    int Tag = 0;
    QString M_T_Name;

    QLineEdit* AdvEdit1 = nullptr;    // 类型名称
    DecimalEdit* AdvEdit2 = nullptr;  // 折扣率
    DecimalEdit* AdvEdit4 = nullptr;  // 升级区间: lower end
    DecimalEdit* AdvEdit5 = nullptr;  // upper end
    DecimalEdit* AdvEdit3 = nullptr;  // 元积一分
    QPushButton* Button1 = nullptr;   // 保存
    QPushButton* Button2 = nullptr;   // 退出

    // 保存: true when the server stored the type (the dialog then ends with OK).
    bool save();

private:
    tp::OleVariant packet(const QString& band) const;
};

// The type list over every column of Member_Type in id order, with its add, change and delete.
class TMemberTypeList : public QWidget {
    Q_OBJECT
public:
    explicit TMemberTypeList(QWidget* parent = nullptr);

    // Run before each command; false stops it (the member centre's rights item 7.1).
    std::function<bool()> allowed;

    DBGridEh* DBGridEh3 = nullptr;
    tp::ClientDataSet CDS_Hylx{QStringLiteral("CDS_Hylx")};

    bool reload();
    void addType();
    void changeType();
    void deleteType();

signals:
    void reloaded();
    void typeAdded(const QString& name);
    void typeChanged(const QString& oldName, const QString& newName);
    void typeDeleted(const QString& name);

private:
    bool mayRun() const { return !allowed || allowed(); }
};

class TF_member_hylx : public TDockForm {
    Q_OBJECT
public:
    explicit TF_member_hylx(QWidget* parent = nullptr);

    TMemberTypeList* List = nullptr;
    QToolButton* ToolButton1 = nullptr; // 添加
    QToolButton* ToolButton2 = nullptr; // 修改
    QToolButton* ToolButton3 = nullptr; // 删除
    QToolButton* ToolButton4 = nullptr; // 退出

protected:
    void SaveGridLayouts() override;
};
