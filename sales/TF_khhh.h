#pragma once
// The two dialogs that end goods loans, made and filled by the goods loan window (TF_khjh):
// the loan return "客户还货" (TF_khhh, Update_Khhh: the goods come back into the warehouse they were
// lent from) and the loan-to-sale "借货转销售" (TF_jzxs, Save_JzXs: the customer keeps them, sold at
// the lines' prices with amounts and a settlement method). Both are one base, TLoanEnd.
//
// Each line names the loan line it ends in `bh` (its Auto_ID); the opener proposes the quantity
// still out. The serial panel ("扫描串号") lists the customer's loaned units (ClientDataSet2) to tick
// or to paste. One posting key per opening of the dialog, sent with every attempt, so a posting
// sent again after a lost answer is answered with its first number. OK only after status 0.
#include "client_shell/documents/DocumentAmounts.h"
#include "client_shell/documents/PostingRoad.h"

#include <QDialog>

class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
namespace tp {
class ClientDataSet;
}
namespace tp::doc {
class LineEditor;
}

class TLoanEnd : public QDialog {
    Q_OBJECT
public:
    QString khid; // the customer, set by the opener

    // the opener fills these (see TF_khjh::fillLoanEnd)
    QLineEdit* AdvEdit1 = nullptr;  // customer name
    QLineEdit* AdvEdit2 = nullptr;  // phone
    QLineEdit* AdvEdit3 = nullptr;  // contact
    QLineEdit* AdvEdit15 = nullptr; // address
    QComboBox* AdvComboBox1 = nullptr; // "还入仓库：" / "销售仓库："
    QComboBox* AdvComboBox2 = nullptr; // "经办人："
    QComboBox* AdvComboBox3 = nullptr; // "付款方式：" (loan-to-sale)
    QToolButton* SpeedButton_jbr = nullptr; // "+" beside the handler (loan-to-sale)
    QDateEdit* DateTimePicker1 = nullptr;
    QLineEdit* AdvEdit_bz = nullptr;   // "备注："
    QLineEdit* AdvEdit_ys = nullptr;   // "应收金额：" (loan-to-sale)
    DecimalEdit* AdvEdit_ss = nullptr; // "实收金额："
    DecimalEdit* AdvEdit_yh = nullptr; // "优惠金额："
    QLineEdit* AdvEdit_qkje = nullptr; // "欠款金额："
    DBGridEh* DBGridEh1 = nullptr;     // the lines
    QPushButton* SpeedButton_del = nullptr;  // "删除商品"
    QPushButton* SpeedButton_edit = nullptr; // "修改商品" (loan-to-sale)
    QPushButton* SpeedButton_scan = nullptr; // "扫描串号"
    QPushButton* Button_save = nullptr;      // "保存(F5)"
    QPushButton* Button_exit = nullptr;      // "退出(Esc)"
    // the serial panel
    QWidget* Panel_ch = nullptr;
    QTabWidget* PageControl_ch = nullptr; // "选择串号", "粘贴串号"
    DBGridEh* DBGridEh2 = nullptr;
    QCheckBox* CheckBox_all = nullptr;    // "全选"
    QPlainTextEdit* Memo1 = nullptr;      // pasted serial numbers, one a line
    QPushButton* Button_ok = nullptr;     // "确定"
    QPushButton* Button_cancel = nullptr; // "取消"

    tp::ClientDataSet* ClientDataSet1 = nullptr; // the line packet
    tp::ClientDataSet* ClientDataSet2 = nullptr; // the customer's loaned units
    tp::ClientDataSet* header = nullptr;         // CDS_hh_DJ / CDS_XS_DJ

    bool isSale() const { return m_sale; }
    const QString& postingKey() const { return m_road.key(); }
    tp::doc::DocumentAmounts& amounts() { return m_amounts; }

    // One line from a row carrying p_id, p_name, P_Unit, ys, ch, sl, bz, pz, bh (and dj for the sale).
    void appendLine(const tp::ClientDataSet& row);
    // The serial panel's "确定": pasted numbers ticked (stops at the first unknown one), then every
    // ticked unit not yet among the lines added with quantity 1.
    void ConfirmSerials();
    void DeleteLine();
    void EditLine(); // loan-to-sale: the line editor
    // A cell typed in the grid (dj, sl, bz of the current line).
    void EditCell(const QString& field, const QVariant& value);
    // "保存(F5)": the checks, then SaveDJ; true after a successful posting (the dialog then ends OK).
    bool Save();
    bool SaveDJ();
    void InsertData();
    // Esc, the close button and "退出(Esc)": holding lines, the dialog's question first; No keeps them.
    void reject() override;

protected:
    TLoanEnd(bool sale, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshDue();

    bool m_sale;
    tp::doc::PostingRoad m_road;
    tp::doc::LineEditor* m_editor = nullptr;
    tp::doc::DocumentAmounts m_amounts{tp::doc::DocumentAmounts::Style::Return};
    bool m_sized = false;
};

class TF_XG_SL;
namespace sales {
// The line editor over the current line of a loan packet (P_id, p_name, gn, dj, sl, bz, ch, ys,
// PZ): serial number, colour, configuration and discount rate fixed; with `priceFixed` the unit
// price too.
void fillLoanLineEditor(TF_XG_SL& dlg, const tp::ClientDataSet& line, bool priceFixed);
} // namespace sales

class TF_khhh : public TLoanEnd {
    Q_OBJECT
public:
    explicit TF_khhh(QWidget* parent = nullptr) : TLoanEnd(false, parent) {}
};
