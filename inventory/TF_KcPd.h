#pragma once
// "库存盘点": one stocktaking sheet at a time (a snapshot of a warehouse's book stock), counted by
// the filter and count boxes or in the grid, checked on the pages of uncounted goods and of gains
// and losses, then posted (Save_KcPd corrects the stock by loss and gain documents), saved unposted
// (Update_Kcpd_Temp) or voided; the second tab lists posted sheets.
//
// A posting names the sheet in old_id and sends the sheet's posting key (made whenever a sheet
// starts), and always walks the whole sheet: the filter box is emptied first.
#include "client_shell/DockForm.h"
#include "client_shell/documents/PostingRoad.h"

class DBGridEh;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
namespace tp {
class ClientDataSet;
}

class TF_KcPd : public TDockForm {
    Q_OBJECT
public:
    explicit TF_KcPd(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr; // "商品盘点", "历史盘点单"
    // sheet tab
    QPushButton* SpeedButton1 = nullptr; // "新建"
    QPushButton* SpeedButton2 = nullptr; // "打开"
    QPushButton* SpeedButton3 = nullptr; // "导入商品"
    QPushButton* SpeedButton4 = nullptr; // "保存"
    QPushButton* SpeedButton5 = nullptr; // "修正库存"
    QPushButton* SpeedButton6 = nullptr; // "作废"
    QPushButton* SpeedButton7 = nullptr; // "打印"
    QPushButton* SpeedButton8 = nullptr; // "导出"
    QPushButton* SpeedButton9 = nullptr; // "退出"
    QLabel* Label2 = nullptr;            // warehouse
    QLabel* Label4 = nullptr;            // date
    QLabel* Label6 = nullptr;            // sheet number
    QComboBox* AdvComboBox2 = nullptr;   // "经办人："
    QStackedWidget* PageControl2 = nullptr; // the three wizard pages
    QLineEdit* AdvEdit1 = nullptr;       // "查询条件：" (filter)
    QLineEdit* AdvEdit2 = nullptr;       // count box
    QRadioButton* RadioButton1 = nullptr; // "累加数量"
    QRadioButton* RadioButton2 = nullptr; // "覆盖数量"
    QPushButton* Button_count = nullptr;  // "确定"
    DBGridEh* DBGridEh1 = nullptr;        // the sheet
    QMenu* PopupMenu1 = nullptr;
    QPushButton* Button_next1 = nullptr;  // "下一步"
    DBGridEh* DBGridEh3 = nullptr;        // uncounted goods
    QPushButton* Button_prev2 = nullptr;
    QPushButton* Button_next2 = nullptr;
    DBGridEh* DBGridEh4 = nullptr;        // gains and losses
    QRadioButton* RadioButton3 = nullptr; // "只修正盘点的商品"
    QRadioButton* RadioButton4 = nullptr; // "未盘商品按0库存修正"
    QPushButton* Button_prev3 = nullptr;
    QPushButton* Button_post = nullptr;   // "修正库存"
    QLabel* StatusBar1 = nullptr;
    // history tab
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QToolButton* SpeedButton_more = nullptr; // "更多查询"
    QComboBox* AdvComboBox3 = nullptr;       // "仓库名称："
    QComboBox* AdvComboBox4 = nullptr;       // "操作员："
    QPushButton* BitBtn1 = nullptr;          // "查询"
    QPushButton* SpeedButton10 = nullptr;    // "导出"
    QPushButton* SpeedButton11 = nullptr;    // "打印"
    QPushButton* SpeedButton12 = nullptr;    // "退出"
    DBGridEh* DBGridEh2 = nullptr;
    QLabel* StatusBar2 = nullptr;

    tp::ClientDataSet* ClientDataSet1 = nullptr; // the sheet
    tp::ClientDataSet* ClientDataSet2 = nullptr; // uncounted
    tp::ClientDataSet* ClientDataSet3 = nullptr; // gains and losses
    tp::ClientDataSet* CDS_Pd_DJ_Temp = nullptr;
    tp::ClientDataSet* CDS_Pd = nullptr;
    tp::ClientDataSet* CDS_Pd_DJ = nullptr;
    tp::ClientDataSet* CDS_Pdcx = nullptr;

    bool sheetOpen() const;
    const QString& postingKey() const { return m_road.key(); }

public slots:
    void NewSheet();
    void OpenSheet();
    void ImportCounts();
    bool SaveSheet();
    bool PostSheet();
    void VoidSheet();
    void PrintPage();
    void ExportPage();
    void ConfirmCount();
    void DeleteLine();
    void ShowPage(int page);
    void QueryHistory();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SaveGridLayouts() override;

private:
    void buildSheetTab(QWidget* page);
    void buildHistoryTab(QWidget* page);
    void ClearForm();
    void showSerialColumn(bool serial);
    bool sheetChecks();
    DBGridEh* pageGrid() const;

    tp::doc::PostingRoad m_road;
    bool m_closeConfirmed = false;
};
