#pragma once
// The customer list "客户信息": the customer-type tree, searching (limited to the operator's own
// customers when the option says so), adding, changing, deleting, moving customers between types,
// export, print and the entry to the customer import.
#include "MasterList.h"

class QMenu;
class TF_Set_CustomerAdd;

class TF_Set_Customer : public TMasterList {
    Q_OBJECT
public:
    explicit TF_Set_Customer(QWidget* parent = nullptr);

    QPushButton* Button_New = nullptr;    // 添加
    QPushButton* Button_Change = nullptr; // 修改
    QPushButton* Button_Del = nullptr;    // 删除
    QPushButton* Button_Export = nullptr; // 导出
    QPushButton* Button_Print = nullptr;  // 打印
    QPushButton* Button_Import = nullptr; // 导入
    QPushButton* Button_Exit = nullptr;   // 退出
    QMenu* PopupMenu1 = nullptr;          // the grid's menu

    // Fills a customer dialog from the current row and switches it to change mode.
    void fillDialog(TF_Set_CustomerAdd& dlg) const;

public slots:
    void AddCustomer();
    void ChangeCustomer();
    void ImportCustomers();

protected:
    QString lastConditions() const override;
    int deleteOne(TServerMethods1Client& server, const QString& code) override;
    int deleteMany(TServerMethods1Client& server, const QStringList& codes) override;
    int moveToType(TServerMethods1Client& server, const QString& typeCode, const QStringList& codes) override;

private:
    void runDialog(bool change);
};
