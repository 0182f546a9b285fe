#pragma once
// The supplier list "供货商设置": the supplier-type tree, searching, adding, changing, deleting,
// moving suppliers between types, export and print.
#include "MasterList.h"

class TF_Set_ProvideAdd;

class TF_Set_Provide : public TMasterList {
    Q_OBJECT
public:
    explicit TF_Set_Provide(QWidget* parent = nullptr);

    QPushButton* Button_New = nullptr;    // 添加
    QPushButton* Button_Change = nullptr; // 修改
    QPushButton* Button_Del = nullptr;    // 删除
    QPushButton* Button_Export = nullptr; // 导出
    QPushButton* Button_Print = nullptr;  // 打印
    QPushButton* Button_Exit = nullptr;   // 退出

    // Fills a supplier dialog from the current row and switches it to change mode.
    void fillDialog(TF_Set_ProvideAdd& dlg) const;

public slots:
    void AddSupplier();
    void ChangeSupplier();

protected:
    int deleteOne(TServerMethods1Client& server, const QString& code) override;
    int deleteMany(TServerMethods1Client& server, const QStringList& codes) override;
    int moveToType(TServerMethods1Client& server, const QString& typeCode, const QStringList& codes) override;

private:
    void runDialog(bool change);
};
