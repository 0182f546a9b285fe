#pragma once
// The record dialog of one expense or one other-income record: a header (name, handler,
// settlement method, date, remark), an amount, and the posting road. The two kinds are one class;
// MoneyKind holds what differs (texts, kind code, the remembered-choices section).
//
// It is the example to copy for a money document:
//   - the boxes are filled on creation, the remembered choices read from SysSetup.ini under the
//     form name and written back only when the user picks another item;
//   - an amount box takes the money boxes' key filter (client_shell/widgets/MoneyEntry.h);
//   - save(): the checks in their order, each with its message and focus, then the packet built
//     afresh and posted through the road (its Client_Key kept while the dialog is open, so a save
//     sent again after a lost answer is stored once); posted ends the dialog with OK, a refusal or
//     failure keeps it open with its values.
//
// Openers reach it by object names and properties: the list that changes a record fills the boxes
// (AdvComboBox1 name, AdvEdit1 amount, AdvComboBox2 handler, AdvComboBox3 settlement method,
// DateTimePicker1, AdvEdit2 remark), sets the caption and puts the record's id into Tag (0: new).
// It selects by findText, so a name that is no longer listed leaves the box empty and the save
// asks for it.
#include "client_shell/documents/PostingRoad.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// What tells an expense from an other income: the dialog's texts and those of its list
// (finance/F_Money_Out.h).
struct MoneyKind {
    int zt;                 // Fy_Sr_jl.zt and the Load_FyZc code: 0 expense, 1 other income
    QString nameKind;       // Fy_Sr.zt: "费用" / "收入"
    QString form;           // the SysSetup.ini section of the remembered choices
    QString caption;        // for a new record
    QString changeCaption;  // set by the list for a change
    QString group;
    QString nameLabel, amountLabel, settlementLabel;
    QString noName, noSettlement;
    QString setupCaption;   // of the name setup list; empty: the list keeps its own

    // ---- the list ----
    QString listForm, listCaption; // form name (Grid.ini section), caption
    QString add, change, remove;   // "添加支出", "修改支出", "删除支出"
    QString summaryPage, detailPage;
    QString nameTitle, amountTitle, settlementTitle; // column titles
    QString status;
    int changeRight, deleteRight;  // items of rights group 5
    QString deleteQuestion;
    QString logName, logAmount;    // the log line's texts before the name and before the amount

    static const MoneyKind& expense();
    static const MoneyKind& income();
};

class TMoneyRecordDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    explicit TMoneyRecordDialog(const MoneyKind& kind, QWidget* parent = nullptr);

    const MoneyKind& kind() const { return m_kind; }
    int tag() const { return m_tag; }
    void setTag(int id) { m_tag = id; }

    // 保存: true when stored (the dialog then ends with OK).
    bool save();
    // The name setup list for the kind; afterwards the name box is reloaded, its choice kept.
    void setUpNames();

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr;  // name
    QToolButton* SpeedButton1 = nullptr; // name setup
    QLineEdit* AdvEdit1 = nullptr;      // amount
    QComboBox* AdvComboBox2 = nullptr;  // handler
    QComboBox* AdvComboBox3 = nullptr;  // settlement method
    QDateEdit* DateTimePicker1 = nullptr;
    QLineEdit* AdvEdit2 = nullptr;      // remark
    QPushButton* Button1 = nullptr;     // 保存
    QPushButton* Button2 = nullptr;     // 退出

private:
    void build();
    tp::OleVariant packet() const;

    const MoneyKind& m_kind;
    int m_tag = 0;
    tp::doc::PostingRoad m_road;
};
