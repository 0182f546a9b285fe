#pragma once
// The payment dialog of either side ("收款单" / "付款单"): money received from a customer or paid
// to a supplier, spread over the party's open documents by ticks and per-document amounts, or
// recorded as a prepayment tied to no document. The side (AccountsSide.h) gives its tables,
// captions, messages, rights item of the date box, picker, posting call and print.
//
// The opener (the accounts window) makes the dialog, calls selectParty() with the party of its
// current row when there is one, and runs exec(): Accepted means a payment was stored. Each opening
// posts under one posting key (postingKey()), kept across refused or failed saves, so a save whose
// answer was lost and that is sent again is stored once.
//
// Grid rules: ticking a row (a click on 状态, or space in that column) sets hkje to its arrears
// and yhje to 0; unticking clears both; amounts typed into a ticked row replace them and count only
// while it is ticked. "选择全部欠款单据" sets every row's tick to its state the same way.
#include "client_shell/queries/AccountsSide.h"
#include "PostingRoad.h"

#include <QDialog>

class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TPaymentDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPaymentDialog(const tp::accounts::Side& side, QWidget* parent = nullptr);

    const tp::accounts::Side& side() const { return m_side; }

    // Select_kh / Select_Ghs: the party's figures and open documents; false when the code is unknown.
    bool selectParty(const QString& code);
    // Get_skje / Get_fkje: the ticked rows' totals with the amount check (false after its message).
    bool totals(int& count, tp::Currency& arrears, tp::Currency& paid, tp::Currency& discount);
    // Fills CDS_DJ from the boxes with the two totals.
    void InsertData(tp::Currency paid, tp::Currency discount);
    // "保存(F5)": the checks, the confirmation and the posting; true when stored (the dialog then
    // closes with Accepted).
    bool save();
    // Ticks or unticks the current row of CDS_mx as a click on 状态 does.
    void tick(bool on);
    // The confirmation text of a save with these totals.
    QString confirmationText(tp::Currency paid, tp::Currency discount) const;

    QString partyCode() const { return m_partyCode; } // KhID / GhsID
    const QString& postingKey() const { return m_road.key(); }

    QLineEdit* AdvEditBtn1 = nullptr; // party name
    QPushButton* BitBtn_Find = nullptr;
    QLineEdit* Edit_Tel = nullptr;
    QLineEdit* Edit_Linkman = nullptr;
    QLineEdit* AdvEdit_ys = nullptr;  // due
    QLineEdit* AdvEdit_ss = nullptr;  // paid
    QLineEdit* AdvEdit_yh = nullptr;  // discount
    QLabel* Label_qk = nullptr;       // owed / prepaid
    QLineEdit* AdvEdit_qk = nullptr;
    QLineEdit* AdvEdit_yfk = nullptr; // prepayment used
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_mx = nullptr;
    tp::ClientDataSet* CDS_DJ = nullptr;
    QCheckBox* CheckBox2 = nullptr;   // 选择全部欠款单据
    QCheckBox* CheckBox3 = nullptr;   // prepayment mode
    DecimalEdit* AdvEdit_yfje = nullptr; // 预付金额：
    QDateEdit* DateTimePicker1 = nullptr;
    QComboBox* AdvComboBox_fkfs = nullptr;
    QComboBox* AdvComboBox_jbr = nullptr;
    QLineEdit* AdvEdit_bz = nullptr;  // 附加内容：
    QPushButton* BitBtn_Design = nullptr;
    QPushButton* BitBtn1 = nullptr;   // 保存(F5)
    QPushButton* BitBtn2 = nullptr;   // 取消(Esc)
    QCheckBox* CheckBox1 = nullptr;   // 保存后打印付款单

    // Esc, the close button and "取消": with rows ticked, the side's question first; No keeps them.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void choose();
    void selectAll(bool on);
    void printAfterSave(tp::Currency paid);

    tp::accounts::Side m_side;
    QString m_partyCode;
    tp::doc::PostingRoad m_road;
};
