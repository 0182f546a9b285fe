#pragma once
// The party row of a document: the customer's or the supplier's name (picked, never typed), phone,
// contact, address and balance, and on the customer side the hidden detail row (type, remark,
// salesperson) with the "显示详细信息" button. The window decides what choosing a party does
// (choose) and fills the boxes from its party record; the row shows a balance as a debt or, below
// 0, as a prepayment with its own caption.
#include "protocol/Currency.h"

#include <QObject>
#include <functional>

namespace tp {
class ClientDataSet;
}
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace tp::doc {

enum class PartySide { Customer, Supplier };

class PartyRow : public QObject {
    Q_OBJECT
public:
    // Builds the row (and the customer's detail row under it) into `into`, its widgets owned by `owner`.
    PartyRow(PartySide side, QWidget* owner, QVBoxLayout* into);

    PartySide side() const { return m_side; }
    // Runs on a double click, Enter or Space in the name box and on the find button.
    std::function<void()> choose;

    // The balance: a debt from 0 up, a prepayment below 0 (its caption changes).
    void showBalance(tp::Currency money);
    bool prepaid() const;
    // The balance shown, negative for a prepayment.
    tp::Currency shownBalance() const;
    // Every box empty and the balance 0 as a debt.
    void clear();
    // Shows or hides the whole row (the detail row stays hidden).
    void setVisible(bool on);

    // The supplier's record (Provide_id, Provide_Name, Provide_Linkman, Provide_Tel,
    // Provide_Address, Provide_Money): by code, or with an empty code the default supplier (mr not
    // 0, the first by code). True when a row was found. Under the busy cursor.
    static bool readSupplier(const QString& id, tp::ClientDataSet& ds);
    // Name, contact, phone, address and balance from such a record; without one every box empty.
    void showSupplier(const tp::ClientDataSet* record);

    QLabel* Label_khmc = nullptr;          // "客户名称：" / "供货商名称："
    QLineEdit* AdvEdit_khmc = nullptr;
    QToolButton* SpeedButton_kh = nullptr; // "查找客户" / "查找供货商"
    QLineEdit* AdvEdit_lxdh = nullptr;     // "联系电话："
    QLineEdit* AdvEdit_lxr = nullptr;      // "联系人："
    QLineEdit* AdvEdit_lxdz = nullptr;     // "联系地址："
    QLabel* Label_qk = nullptr;            // "客户欠款：" / "客户预付：" / "我方欠款：" / "我方预付："
    QLineEdit* AdvEdit_qk = nullptr;
    QToolButton* SpeedButton_info = nullptr; // "显示详细信息" (customer side)
    QMenu* PopupMenu_info = nullptr;
    QWidget* Panel_detail = nullptr;       // hidden detail row
    QLineEdit* AdvEdit_khlx = nullptr;     // "客户类型："
    QLineEdit* AdvEdit_khbz = nullptr;     // "备注："
    QLineEdit* AdvEdit_ywy = nullptr;      // "业务员："
    QPushButton* Button_hide = nullptr;    // "隐藏详细信息"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString debtCaption() const;
    QString prepaidCaption() const;

    PartySide m_side;
    QGridLayout* m_grid = nullptr;
};

} // namespace tp::doc
