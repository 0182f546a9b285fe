#pragma once
// The base of the two party record dialogs (customer, supplier): the boxes both have, under the
// same object names, their checks and messages (by the party word, "客户" or "供货商"), the
// opening balance rule of the packet, the reset for the next record under keep-adding and the
// layout around the dialog's own grid of fields (keep-adding box and buttons below, the type panel
// at the top right). A dialog adds its own boxes, lays out the grid, sets its Enter chain, code
// proposal and packet, and calls finishSetup().
#include "RecordDialog.h"

class MoneyEdit;
class QGridLayout;
class QLayout;
namespace tp {
class ClientDataSet;
class OleVariant;
} // namespace tp

class TPartyDialog : public TRecordDialog {
    Q_OBJECT
public:
    QLineEdit* AdvEdit1 = nullptr;    // 编号
    QLineEdit* AdvEdit2 = nullptr;    // 名称
    QLineEdit* AdvEditBtn1 = nullptr; // 类型
    QLineEdit* AdvEdit3 = nullptr;    // 联系人
    QLineEdit* AdvEdit4 = nullptr;    // 联系电话
    QLineEdit* AdvEdit5 = nullptr;    // 联系地址
    MoneyEdit* AdvEdit6 = nullptr;    // 期初欠款
    QLineEdit* AdvEdit7 = nullptr;    // 备注
    QCheckBox* CheckBox1 = nullptr;   // 禁用该<party>
    QCheckBox* CheckBox2 = nullptr;   // 默认<party>
    QPushButton* Button1 = nullptr;   // 保存(F5)
    QPushButton* Button2 = nullptr;   // 退出(Esc)

    // The packet Save sends (one row).
    virtual tp::ClientDataSet* buildPacket(QObject* parent) const = 0;

    // The list's columns of the shared boxes.
    struct RecordColumns {
        const char *id, *name, *linkman, *tel, *address, *remark, *type, *opening, *stop;
    };
    // Fills the shared boxes from the list's current row and makes the dialog the change of that
    // party: the code fixed, the opening balance closed (not changed from the list once the party
    // exists), no keep-adding, the caption "修改<party>".
    void fillForChange(const tp::ClientDataSet& row, const RecordColumns& c);

protected:
    using Update = int (TServerMethods1Client::*)(const QString&, QString&, const tp::OleVariant&, int);

    // name: objectName and SysSetup.ini section; word: "客户" / "供货商"; update: the record's call.
    TPartyDialog(const QString& name, const QString& word, CategoryTreeEditor::Kind kind, Update update, QWidget* parent);

    // The dialog's grid of fields with the keep-adding box and the buttons below it and the type
    // panel right of it.
    void layOut(QGridLayout* fields);
    // The type box with its ">" button, and the two check boxes, as the grid places them.
    QLayout* typeBoxRow();
    QLayout* flagsRow();
    // Whether the opening balance may be typed: the party has had no business since its opening
    // (the box is enabled) and the operator holds the opening-balance item (else it is read-only).
    bool openingOpen() const;
    // A new party's opening balance is its balance and its opening figure (0 while the box is
    // read-only); a change never sends the live balance (the server moves it by the change of the
    // opening), and sends the opening only while its box is open.
    void setOpening(tp::ClientDataSet& ds, const QString& balanceField, const QString& openingField) const;

    bool checkInputs() override;
    bool store(int zt) override;
    void resetForNext() override;

private:
    QString m_word;
    Update m_update;
};
