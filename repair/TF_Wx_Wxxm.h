#pragma once
// "维修项目": the repair items, with their dialog; also the estimate's modal item picker
// (setPicker(): "选中" in place of "导出", a double-click chooses).
#include "MasterList.h"

class QCheckBox;

class TF_Wx_Wxxm : public TRepairMasterList {
    Q_OBJECT
public:
    explicit TF_Wx_Wxxm(QWidget* parent = nullptr);

    void setPicker();
    bool isPicker() const { return m_picker; }

    QCheckBox* CheckBox1 = nullptr;         // 显示禁用项目
    QPushButton* SpeedButton_Select = nullptr; // 选中

public slots:
    void ToggleDisabled(); // 是否禁用
    void Choose();         // 选中

protected:
    void runQuery(int tab) override;
    TRepairMasterDialog* makeDialog() override;
    void fillChange(TRepairMasterDialog* d) override;

private:
    bool m_picker = false;
};
