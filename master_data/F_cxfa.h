#pragma once
// "促销方案": the till's promotions. Page 1 lists the goods with their promotional prices and the
// price every member type pays for the current goods, and opens the single and batch price
// dialogs; page 2 holds the gift rules; page 3 the log of promotional price changes.
#include "client_shell/DockForm.h"

class DBGridEh;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QWidget;
namespace tp {
class ClientDataSet;
}

class TF_cxfa : public TDockForm {
    Q_OBJECT
    // 0 促销价格设置, 1 买一送一设置, 2 促销查询: openers may start on another page
    Q_PROPERTY(int ActivePage READ activePage WRITE setActivePage)
public:
    explicit TF_cxfa(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    // ---- page 1 ----
    QLineEdit* AdvEditBtn1 = nullptr;   // 商品类型
    QPushButton* Button_Class = nullptr;
    QWidget* Panel_Class = nullptr;
    QTreeWidget* RzTreeView1 = nullptr;
    QPushButton* Button_ClassOk = nullptr;     // 确定
    QPushButton* Button_ClassCancel = nullptr; // 取消
    QLineEdit* Edit1 = nullptr;                // 商品编码或名称
    QPushButton* SpeedButton_Query1 = nullptr; // 查询
    QPushButton* Button_Tj = nullptr;          // 调价
    QPushButton* Button_Print1 = nullptr;
    QPushButton* Button_Exit1 = nullptr;
    DBGridEh* DBGridEh1 = nullptr; // goods
    DBGridEh* DBGridEh2 = nullptr; // price detail of the current goods
    tp::ClientDataSet* CDS_Goods = nullptr;
    tp::ClientDataSet* CDS_Sptjmx = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QTimer* Timer_Detail = nullptr; // the detail follows the current goods once it rests
    QString SelectID;
    // ---- page 2 ----
    QPushButton* Button_Add2 = nullptr;
    QPushButton* Button_Change2 = nullptr;
    QPushButton* Button_Del2 = nullptr;
    QPushButton* Button_Export2 = nullptr;
    QPushButton* Button_Print2 = nullptr;
    QPushButton* Button_Exit2 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* Button_More2 = nullptr; // 更多查询
    QLineEdit* Edit2 = nullptr;
    QPushButton* SpeedButton_Query2 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // 显示禁用设置
    DBGridEh* DBGridEh3 = nullptr;  // rules
    DBGridEh* DBGridEh4 = nullptr;  // gift lines of the current rule
    tp::ClientDataSet* CDS_Cxfa = nullptr;
    tp::ClientDataSet* CDS_Cxfamx = nullptr;
    QLabel* Label_RuleName = nullptr;
    QLabel* Label_RuleZsfs = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* N_Enable = nullptr;  // 启用
    QAction* N_Disable = nullptr; // 禁用
    // ---- page 3 ----
    QPushButton* Button_Export3 = nullptr;
    QPushButton* Button_Print3 = nullptr;
    QPushButton* Button_Exit3 = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
    QDateEdit* DateTimePicker4 = nullptr;
    QPushButton* Button_More3 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* SpeedButton_Query3 = nullptr;
    DBGridEh* DBGridEh5 = nullptr; // log
    tp::ClientDataSet* CDS_Log = nullptr;

    int activePage() const;
    void setActivePage(int page);

    QString goodsQueryText() const;
    QString ruleQueryText() const;
    QString logQueryText() const;

public slots:
    void QueryGoods();
    void AdjustPrices();
    void ShowDetail();
    void QueryRules();
    void AddRule();
    void ChangeRule();
    void DeleteRule();
    void SetRuleState(bool enabled);
    void QueryLog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void SaveGridLayouts() override;

private:
    void takeCategory();
    void ruleChanged();
    bool locateRule(const QString& id);
    void saveBatch(class TF_pltj& dlg);
    QMenu* dateMenu(QDateEdit* from, QDateEdit* to, QPushButton* query);

    bool m_batchRunning = false;
};
