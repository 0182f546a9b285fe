#pragma once
// "供货商价保": a claim on a supplier that lowered its price on units the shop still holds. The
// entry tab is assembled from the document parts: the supplier's party row, and the line editor
// over the claimed units (adjusted price and remark typed in the grid, the delete, the serial box).
// It collects the units (picker TF_Ghsjb_spxx with the unit dialog TF_Ghsjb_je, or the
// quick serial box), their adjusted prices and the settlement: paid out in money through a
// settlement method ("支付现金", fkzt 1) or credited to the prepayment ("存入预付款", fkzt 2); one
// claim goes to the server through Update_GhsJb, which takes each unit's purchase price from its own
// movement row. The tab "价保记录查询" lists the claims recorded.
//
// Qualifying units of a supplier: in-stock serial units (remaining quantity 1) whose lot names the
// supplier as party, and transferred-in lots (kind 8) and lots back from a loan (kind 16) of units
// that stand on a receipt row (kind 2) of the supplier; a kind-16 lot's own party is a customer.
#include "client_shell/DockForm.h"
#include "client_shell/queries/QueryForm.h"
#include "client_shell/documents/LineEditor.h"
#include "client_shell/documents/PartyRow.h"
#include "client_shell/documents/PostingRoad.h"
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"

#include <QDialog>

class DBGridEh;
class DecimalEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TGhsjbHistory;
class TServerMethods1Client;
namespace tp {
class ClientDataSet;
}

namespace purchasing {

// The price-protection line packet (one row per unit) and header packet (the claim; the posting
// key last), in the server's order.
QList<tp::FieldDef> priceProtectionLineFields();   // spid .. zt (10 fields)
QList<tp::FieldDef> priceProtectionHeaderFields(); // Ghs_id .. U_Name, Client_Key

// The units of goods `pid` that qualify for a claim on supplier `supplier` (Auto_ID, zt, rq, ch, ys,
// dj), by the rule above; each at its purchase price (the cost of a transferred lot).
QString qualifyingUnitsSql(const QString& pid, const QString& supplier);
// The quick serial entry's look-up: a unit bought from the supplier and still fully in stock.
QString serialEntrySql(const QString& text, const QString& supplier);

// Merges one unit into a line dataset by serial number: an existing line takes the adjusted price,
// the difference and the remark; a new one is appended with every field.
struct ProtectedUnit {
    QString pid, name, ys, ch, bz;
    tp::Currency dj, dj1;
    qint64 autoId = 0;
    int zt = 0;
};
void mergeUnit(tp::ClientDataSet& lines, const ProtectedUnit& u);

} // namespace purchasing

// The unit dialog "价保信息": the qualifying units of one goods, all ticked, each adjusted price
// equal to its purchase price.
class TF_Ghsjb_je : public QDialog {
    Q_OBJECT
public:
    TF_Ghsjb_je(const QString& supplier, const tp::ClientDataSet& goods, QWidget* parent = nullptr);

    QLabel* Label_spbm = nullptr;  // goods code
    QLabel* Label_spmc = nullptr;  // goods name
    QLabel* Label_splx = nullptr;  // category
    QLabel* Label_sccs = nullptr;  // "生产厂商："
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* ClientDataSet1 = nullptr; // xz, rq, ch, dj, dj1, Auto_ID, zt, ys
    DecimalEdit* AdvEdit_dj = nullptr; // "调整后进价："
    QPushButton* Button_dj = nullptr;  // "确定"
    QLineEdit* AdvEdit_bz = nullptr;   // "备注信息："
    QPushButton* Button_save = nullptr; // "保存"
    QPushButton* Button_exit = nullptr; // "退出(Esc)"

    // The ticked units with a serial number, as chosen.
    QList<purchasing::ProtectedUnit> chosen() const;
    void applyPrice(); // "确定": the typed price on every ticked unit

private:
    QString m_pid, m_name;
};

// The goods picker "选择商品[供货商：…]": goods the supplier delivered, the unit dialog per goods,
// and the chosen list "已选中的商品".
class TF_Ghsjb_spxx : public QDialog {
    Q_OBJECT
public:
    TF_Ghsjb_spxx(const QString& supplier, const QString& supplierName, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;        // "商品编码或名称："
    QPushButton* Button_query = nullptr; // "查询"
    DBGridEh* DBGridEh1 = nullptr;     // goods
    DBGridEh* DBGridEh2 = nullptr;     // chosen units
    tp::ClientDataSet* CDS_Spxx = nullptr;
    tp::ClientDataSet* CDS_Select = nullptr; // the line packet layout
    QPushButton* Button_choose = nullptr; // "选中"
    QPushButton* Button_save = nullptr;   // "保存"
    QPushButton* Button_exit = nullptr;   // "退出"

public slots:
    void Query();
    void Choose(); // the unit dialog for the current goods
    void Save();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_supplier;
    bool m_shown = false;
    bool m_fixing = false;
};

// The tab "价保记录查询": the claims of a period (one row each), by supplier and by goods name or
// serial number, with the lines of the current claim below.
class TGhsjbHistory : public TQueryForm {
    Q_OBJECT
public:
    explicit TGhsjbHistory(QWidget* parent = nullptr);
    tp::ClientDataSet* CDS_Jb = nullptr;
    tp::ClientDataSet* CDS_Jb_mx = nullptr;

public slots:
    void showLines();

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return QStringLiteral("供货商价保"); }
    void reject() override; // Esc and "退出" close the whole form
};

class TF_Ghsjb : public TDockForm {
    Q_OBJECT
public:
    explicit TF_Ghsjb(QWidget* parent = nullptr);

    QString dw_id; // the chosen supplier; empty when none

    QTabWidget* PageControl1 = nullptr;
    QPushButton* SpeedButton_add = nullptr; // "添加商品"
    QPushButton* SpeedButton_del = nullptr; // "删除商品"
    QLineEdit* AdvEdit_ch = nullptr;        // "串号(F2)："
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* ClientDataSet1 = nullptr; // the lines
    QLineEdit* AdvEdit_yfje = nullptr;      // "应付金额："
    DecimalEdit* AdvEdit_sfje = nullptr;    // "实付金额："
    QRadioButton* RadioButton1 = nullptr;   // "支付现金"
    QRadioButton* RadioButton2 = nullptr;   // "存入预付款"
    QComboBox* AdvComboBox_fkfs = nullptr;
    QComboBox* AdvComboBox_jbr = nullptr;
    QLineEdit* AdvEdit_bz = nullptr;        // "备注信息："
    QPushButton* Button_save = nullptr;     // "保存"
    QPushButton* Button_exit = nullptr;     // "退出(Esc)"
    TGhsjbHistory* History = nullptr;       // the tab "价保记录查询"

    const QString& postingKey() const { return m_road.key(); }
    // The supplier's row ("供货商名称：", its find button, contact, phone, address, balance).
    tp::doc::PartyRow* partyRow() const { return m_party; }

    // The supplier by code, or the default supplier for an empty code.
    void LoadSupplier(const QString& id);
    void ChooseSupplier(); // the supplier picker (only while the sheet has no lines)
    void AddGoods();       // "添加商品"
    void ScanSerial();     // Enter in "串号(F2)："
    void DeleteLine();     // "删除商品"
    bool Save();           // "保存"
    void NextSheet();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void linesChanged();
    void remember(const QString& key, const QString& value);

    tp::doc::PostingRoad m_road;
    tp::doc::PartyRow* m_party = nullptr;
    tp::doc::LineEditor* m_editor = nullptr;
    bool m_fixing = false;
    bool m_opening = true;
    bool m_closeConfirmed = false; // Yes to the closing question
};
