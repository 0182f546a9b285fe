#pragma once
// The goods loan window "客户借货管理": lends goods to a customer (tab "客户借货", posted through
// Update_Khjh: movements of kind 15 that stay outstanding while their T_SL is not 0), lists what is
// out on loan ("借货查询") and what came back ("还货查询"), and opens the two dialogs that end a
// loan (TF_khhh, TF_jzxs) for one loan line, its document or its customer.
//
// The loan sheet has one posting key, made whenever a sheet starts and sent with every attempt.
// The serial box matches the typed text literally (a typed % or _ is a character), so a fragment
// adds every unit of the lending warehouse that contains it and no more. A double click on the
// return list does nothing: its rows are returns, and the view command shows loan documents.
#include "client_shell/DockForm.h"
#include "client_shell/U_Record.h"
#include "client_shell/documents/PostingRoad.h"

class DBGridEh;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TLoanEnd;
namespace tp {
class ClientDataSet;
}
namespace tp::doc {
class LineEditor;
}

class TF_khjh : public TDockForm {
    Q_OBJECT
public:
    explicit TF_khjh(QWidget* parent = nullptr);

    QString KhID;
    QString SelectKHID, SelectKHID1; // customer-type filters of the two query tabs ('c1','c2'; empty: all)

    // ---- the loan sheet ----
    void SelectKH(const QString& id);
    // Appends every row of `source` (p_id, p_name, T_P_Unit, ys, ch, sl, bz, pz, p_gn, Kc_SP, dj) as
    // a loan line, skipping serial units already listed.
    void InsertSpxx(tp::ClientDataSet& source);
    void AddGoods();
    void EditLine();
    void DeleteLine();
    void ScanSerial(); // Enter in "串号(F2)："
    bool Save();       // the checks, then SaveDJ
    bool SaveDJ();
    void InsertData();
    void NextSheet();
    void Load_PrintData(U_Record::TPrintck& r) const;
    void PrintOpen();
    const QString& postingKey() const { return m_road.key(); }

    // ---- the query tabs ----
    void QueryLoans();
    void QueryReturns();
    // Fills a loan-ending dialog from the current loan row: mode 0 that line, 1 every outstanding
    // line of its document, 2 every outstanding line of its customer; false on an empty list.
    bool fillLoanEnd(TLoanEnd& dlg, int mode);
    void Open_khhh(int mode);
    void Open_khjzxs(int mode);
    void ViewDocument(); // "查看单据": the current loan's document
    void CopySerial(bool loans); // "复制串号"

    // ---- controls ----
    QTabWidget* PageControl1 = nullptr; // "客户借货", "借货查询", "还货查询"
    QLineEdit* AdvEdit_khmc = nullptr;
    QToolButton* SpeedButton_kh = nullptr; // "查找客户"
    QLineEdit* AdvEdit_lxdh = nullptr;
    QLineEdit* AdvEdit_lxr = nullptr;
    QLineEdit* AdvEdit_lxdz = nullptr;
    QLabel* Label_qk = nullptr;
    QLineEdit* AdvEdit_qk = nullptr;
    QDateEdit* DateTimePicker_djrq = nullptr;
    QComboBox* AdvComboBox_ck = nullptr;  // "借出仓库："
    QComboBox* AdvComboBox_jbr = nullptr; // "经办人："
    QLineEdit* AdvEdit_ch = nullptr;      // "串号(F2)："
    QPushButton* SpeedButton_add = nullptr;
    QPushButton* SpeedButton_edit = nullptr;
    QPushButton* SpeedButton_del = nullptr;
    QPushButton* SpeedButton_other = nullptr;
    QPushButton* SpeedButton_print = nullptr;
    DBGridEh* DBGridEh1 = nullptr; // the loan lines
    QMenu* PopupMenu1 = nullptr;
    QLineEdit* AdvEdit_bz = nullptr;
    QCheckBox* CheckBox2 = nullptr; // "保存后打印单据"
    QPushButton* Button_save = nullptr;
    QPushButton* Button_exit = nullptr;
    // per query tab (0 loans, 1 returns)
    QDateEdit* DateFrom[2] = {};
    QDateEdit* DateTo[2] = {};
    QLineEdit* AdvEdit_type[2] = {}; // the customer-type box
    QToolButton* SpeedButton_type[2] = {};
    QLineEdit* AdvEdit_cx[2] = {};   // "客户名称或电话："
    QPushButton* Button_query[2] = {};
    QPushButton* SpeedButton_more[2] = {}; // "更多查询"
    DBGridEh* DBGridEh_cx[2] = {};
    QPushButton* SpeedButton_hh = nullptr;   // "客户还货"
    QPushButton* SpeedButton_jzxs = nullptr; // "借转销售"
    QMenu* PopupMenu_hh = nullptr;
    QMenu* PopupMenu_jzxs = nullptr;
    QWidget* Panel_type = nullptr; // the type tree with "确定" / "取消"
    QTreeWidget* RzTreeView1 = nullptr;

    tp::ClientDataSet* ClientDataSet1 = nullptr; // loan line packet
    tp::ClientDataSet* CDS_Jh_DJ = nullptr;      // loan header packet
    tp::ClientDataSet* CDS_jhcx = nullptr;       // outstanding loans
    tp::ClientDataSet* CDS_hhcx = nullptr;       // returns

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void SaveGridLayouts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEntryTab(QWidget* page);
    void buildQueryTab(QWidget* page, int tab);
    void chooseCustomer();
    void chooseType(); // "确定" of the type tree
    void openLoanEnd(TLoanEnd& dlg, int mode);
    QString queryText(int tab) const;

    tp::doc::PostingRoad m_road;
    tp::doc::LineEditor* m_editor = nullptr;
    bool m_closeConfirmed = false; // Yes to the closing question
    int m_typeTab = 0; // the query tab the type tree was opened for
};
