#pragma once
// The document form frame: the one base of the back-office entry forms (sale, sales return, and the
// forms after them). A form is a configuration (DocumentConfig) plus a few hooks; the frame
// assembles the parts (documents/PartyRow.h, LineEditor.h, AmountsRow.h) and owns the document
// row, the line rules, the amount rules (DocumentAmounts), the save checks,
// the save prompt, both save roads with their messages, the next sheet, the keys and the Enter
// chain, the remembered choices, Grid.ini, the "+" dialogs and the docked and modal lifecycles.
// The parts are assembled only where the form has them: no party row for a form without a party
// (DocumentConfig::party None), no amounts row for a form that names no amount captions
// (amountLabels empty); partyRow() and amountsRow() are then null. What else a form leaves out
// (settlement, the save prompt and temporary road, the sales commands, the serial box) is
// switched off in its DocumentConfig; those controls stay, hidden.
//
// One road to the server: a form never calls the proxy itself. It supplies its posting call
// (postDocument) and the frame hands it to the sheet's posting road (documents/PostingRoad.h),
// which owns the posting key, the duplicate-serial check, the call with its refusal prefix and
// what follows a posting; the frame renews the key where a sheet starts without a posting (lines
// emptied, a document taken up).
//
// Entry points for the forms that fill a document form before showing it modally (the
// temporary-documents register, the sales order, the query as chooser), in this order:
//     auto* f = qobject_cast<TDocumentForm*>(FormRegistry::make(tp::forms::TF_S_XS)); // or new
//     f->KhID = partyId; f->SelectKH(f->KhID);
//     f->setDocumentDate(dateText);                      // unreadable text: left as it was
//     f->selectWarehouse(w); f->selectHandler(h); f->selectSettlement(s); // absent: no selection
//     f->AdvEdit_bz->setText(remark);
//     f->emptyLines(); for each line with sl <> 0: f->Update_CDS(rows);
//     f->Temp_id = tempDocumentId;
//     if (f->exec() == QDialog::Accepted) ... // OK only after a successful save
// takeUp() runs these steps from a register row; loadTemporaryLines() reads a temporary
// document's lines in the shape Update_CDS takes. The controls keep the object names used here
// (DateTimePicker_djrq, AdvComboBox_ck, AdvComboBox_jbr, AdvComboBox_fkfs, AdvEdit_bz, the line
// dataset under DocumentConfig::lines).
//
// Two line lists (the exchange: goods taken back and goods issued). With DocumentConfig::secondLines
// set, the frame shows two tabs (PageControl1, captions listTabs), each list with its own dataset,
// grid (DBGridEh1, DBGridEh2), warehouse box (AdvComboBox_ck, AdvComboBox_ck2; their object names,
// also their SysSetup.ini keys, are warehouseKey and secondWarehouseKey) and serial box (AdvEdit_ch
// "串号(F2)：", AdvEdit_ch2 "串号(F3)："). The line commands (add, change, delete, price choice,
// cell edits, serial box) act on the current list, the one whose tab is shown; lines() is the
// current list, lines(i) list i. The checks ask for lines in any list and for each list's
// warehouse; duplicate serial numbers are refused per list (the last list first); every list gets
// the serial rule; postDocument's line packet is the first list's, a form with two lists takes the
// second through lines(1).
//
// A form that is not a posted document (an order: no stock, no money) turns off what it lacks in
// its DocumentConfig: temporarySave = false posts straight after the checks (saveRight, when set,
// is checked first); paidFollowsDue = false makes the paid box a deposit the operator types;
// settlementAlways = false asks for a settlement method only when something is paid;
// duplicateSerials = false lets a serial stand on two lines; an empty amount label hides its box;
// hiddenColumns hides line columns; a rights item 0 needs no right. It builds its own header packet
// in buildPostedHeader, prices a scanned unit in serialPrice and may add header controls to
// documentRow(). The frame's controls sit in Panel_entry, which a form with more pages moves into
// a tab of its own.
//
// The supplier side (purchase receipt and return) sets DocumentConfig::party to Supplier and the
// options after it; the register and the other openers then use SelectGhs (or selectParty) in
// the place of SelectKH.
#include "DocumentAmounts.h"
#include "DocumentPackets.h"
#include "client_shell/DockForm.h"
#include "AmountsRow.h"
#include "PartyRow.h"
#include "PostingRoad.h"
#include "protocol/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TServerMethods1Client;
class TF_SelectSPck;
class TGoodsPicker;
namespace tp {
class ClientDataSet;
class OleVariant;
}
namespace tp::doc {
class LineEditor;
}

// What differs between the document forms that the frame runs.
struct DocumentConfig {
    QString formName;           // "F_S_XS": objectName, SysSetup.ini and Grid.ini section
    QString caption;            // "商品销售"
    tp::doc::DocKind kind = tp::doc::DocKind::Sale;
    QString lines, header, tempHeader; // dataset names: "CDS_XS", "CDS_XS_DJ", "CDS_XS_DD"
    QString warehouseLabel;     // "出货仓库："
    QString warehouseMissing;   // "请选择出货仓库！"
    QStringList amountLabels;   // due, paid, discount, arrears: "应收金额：" ...; empty: no amounts row
    QStringList promptLabels;   // the save prompt's four captions
    QString closingQuestion;    // "有商品正在销售是否确认要退出?"
    QString linkCommand;        // grid menu item loading another document: "打开销售订单"
    // rights items of group 3
    int priceRight = 2, postRight = 9, tempRight = 10, dateRight = 36, accountsRight = 6;
    bool repaymentDate = true;  // "还款日期"
    bool prepayment = true;     // "扣除预付款："
    bool import = true;         // "导入Excel"
    bool importInMenu = false;  // the grid menu has "导入Excel" too, after the link command
    bool remarkEnterSaves = true; // Enter in the remark box moves to the save button
    bool pickerNeedsWarehouse = true; // "添加商品" asks for a warehouse first
    bool discountBoxOnEmpty = false;  // Enter in "本单折扣(F3)：" works on an empty grid too
    bool lockWarehouse = true;        // the warehouse box is disabled while the form holds lines
    bool nextSheetHandler = true;     // the next sheet goes back to the operator's default handler
    bool handlerDialogTrimmed = true; // "+" hides the add-employee dialog's branch box and shows "是否禁用该员工"
    bool temporarySave = true;  // false: "保存(F5)" posts at once (no save prompt, no temporary documents)
    bool customerPricing = true; // false: the customer's price level and type discount are not used
    bool documentDiscount = true; // "本单折扣(F3)：" and the menu's "本单折扣"
    bool invoice = true;          // "发票号："
    bool emptyGridAdds = true;    // a double click on an empty grid, or "修改商品" on an empty list, adds goods
    bool serialKeepsText = false; // after a hit the serial box keeps its text selected (else it is cleared)
    // the second line list (see the header comment); empty: one list
    QString secondLines;
    QStringList listTabs;
    QString warehouseKey = QStringLiteral("AdvComboBox_ck");
    QString secondWarehouseKey, secondWarehouseLabel, secondWarehouseMissing;
    // ---- forms that are not posted documents (see the top of this file) ----
    int saveRight = 0;              // checked before the save checks (0: none)
    bool paidFollowsDue = true;     // false: the paid box is a typed deposit
    bool settlementAlways = true;   // false: needed only when the paid amount is not 0
    bool duplicateSerials = true;   // false: the posting road does not refuse repeated serials
    QString postingPrefix = U_Public::PostingPrefix; // message prefix of the posting road
    QStringList hiddenColumns;      // line grid columns the form has not: "dzl", "pz"

    // The supplier side (purchase receipt and return) is the same frame with these set:
    enum class Party { Customer, Supplier, None };
    Party party = Party::Customer; // Supplier: the supplier row ("供货商名称：", "我方欠款："), SelectGhs,
                                   // the supplier picker, the purchase-side credit flags, no detail panel,
                                   // the price button's planned and last purchase prices;
                                   // None: no party row (not assembled), picker or "请选择客户！" (stock documents)
    int rightsGroup = 3;           // the group of the rights items above (2: purchasing)
    QString serialLabel = QStringLiteral("串号(F2)："); // the serial box; empty: none, and F2 does nothing
    bool discountColumn = true;    // the 折扣率 column and the line editor's rate
    bool priceButton = true;       // the 单价 cell's price button
    bool editSerial = false;       // serial number, colour and configuration editable (grid and line editor)
    bool copyLineAmount = false;   // Update_CDS takes zje as the source gives it and sets dzl := 1
    bool serialRuleOnAppend = false; // Update_CDS applies the serial rule to all lines afterwards
    QStringList columns;           // the grid's field order; empty: the sale's
    QString settlementCreditBox = QStringLiteral("CheckBox2"); // the "+" dialog's credit flag of this side

    // Stock documents (loss, gain) leave out what concerns money as well (with Party::None, no
    // amountLabels, and temporarySave, documentDiscount and invoice off; without the amounts row the
    // header's amounts go out as 0). Off, each of these hides its controls and sends its header
    // fields empty:
    bool settlement = true;     // "付款方式：", its "+" and "请选择付款方式！"
    bool salesCommands = true;  // "其它操作", "导出Excel" and the link command
    QString pickerWarehouseMissing = QStringLiteral("请先选择仓库！"); // "添加商品" without a warehouse
    QString templateFile;       // set: "单据设置" opens this template of folder "report" in the designer
    QString dateLabel = QStringLiteral("单据日期：");   // the document date's caption
    QString remarkLabel = QStringLiteral("备注：");     // the remark's caption
};

class TDocumentForm : public TDockForm {
    Q_OBJECT
public:
    // ---- form state (see the entry sequence above) ----
    QString KhID;    // customer of the header; empty when none
    QString Temp_id; // the temporary document the form was loaded from
    int khmrsj = 0;  // the customer's default price level
    tp::Currency xszk = tp::Currency::fromInt(1); // the customer's discount rate
    double C_Xyed = 0; // credit limit; 0 = none
    QString lxdz;      // the customer's address
    // Credit flag of each settlement method on the sales side, one per box entry (no fixed limit).
    QList<bool> Settlement_qk;

    const DocumentConfig& config() const { return m_cfg; }

    // ---- entry points ----
    void SelectKH(const QString& id);
    // The customer row SelectKH reads (CustomerBasic with its type's caption NoteName and rate
    // xszk): by id, or with an empty id the default customer (mr not 0, the first by C_ID). True
    // when a row was found. Under the busy cursor.
    static bool readCustomer(const QString& id, tp::ClientDataSet& ds);
    // The add-employee dialog for a handler box ("保存后继续添加" hidden; with `trimmed` also the
    // branch box hidden and "是否禁用该员工" shown); on OK the new name is added to `box` and selected.
    static void addEmployee(QWidget* owner, QComboBox* box, bool trimmed);
    // The supplier counterpart (Party::Supplier): ProvideBasic by Provide_id, or the default supplier
    // for an empty id; a prepaid supplier ticks "扣除预付款：" on a form with the deduction.
    void SelectGhs(const QString& id);
    // SelectKH or SelectGhs after the form's party (nothing without one).
    void selectParty(const QString& id);
    // Appends one line from the current row of `source` (p_id, p_name, T_P_Unit, dj, sl, dzl, bz,
    // ys, ch, pz, p_gn, Kc_SP by name, any case); zje := dj × sl × dzl unrounded.
    void Update_CDS(tp::ClientDataSet& source);
    void setDocumentDate(const QString& dateText);
    void selectWarehouse(const QString& name);
    void selectHandler(const QString& name);
    void selectSettlement(const QString& name);
    void emptyLines();

    // A temporary document as a register row gives it.
    struct TakeUp {
        QString id, partyId, date, warehouse, handler, settlement, remark;
    };
    // The register's sequence: customer, date, boxes, remark, lines (loadTemporaryLines), Temp_id.
    bool takeUp(const TakeUp& doc);
    // The lines of temporary document `id` (quantity not 0) in the shape Update_CDS takes.
    static bool loadTemporaryLines(const QString& id, tp::ClientDataSet& rows);

    // ---- commands (buttons, keys, menu) ----
    bool Save();        // "保存(F5)": checks, prompt, road; true after a successful save
    bool SaveXS();      // posting road
    bool SaveTempXS();  // temporary road
    void NextSheet();
    void AddGoods();    // "添加商品" (F8)
    void EditLine();    // "修改商品" (F9)
    void DeleteLine();  // "删除商品" (F10)
    void ChoosePrice(); // the price button of the 单价 cell
    void ScanSerial();  // Enter in "串号(F2)："
    void ApplyDiscountBox(); // Enter in "本单折扣(F3)："
    void Update_Bdzk(double rate); // one discount rate on every line, amounts rounded
    void PrintOpen();   // "打印单据"
    void OpenTemporary(); // "打开临时保存单"
    void OpenAccounts();  // "客户账务信息": TF_SK made by name, khmc and showAll set, shown modally
    void AddHandler();    // "+" beside the handler
    void AddSettlement(); // "+" beside the settlement method
    void ChooseCustomer(); // the customer picker
    // A cell typed in the grid: dj, sl, dzl, bz of the current line.
    void EditCell(const QString& field, const QVariant& value);

    // The parts the form has (null where it has none): the party row with its boxes, the amounts
    // row with the amount boxes (AdvEdit_ys, AdvEdit_ss, ...).
    tp::doc::PartyRow* partyRow() const { return m_party; }
    tp::doc::AmountsRow* amountsRow() const { return m_amountsRow; }

    // The posting key of the sheet being entered.
    const QString& postingKey() const { return m_road.key(); }
    tp::ClientDataSet& lines() const { return *m_lines; } // the current list
    tp::ClientDataSet& lines(int i) const { return *m_lists.at(i).ds; }
    int listCount() const { return int(m_lists.size()); }
    int currentList() const { return m_cur; }
    // Makes list i current and shows its tab.
    void setCurrentList(int i);
    bool allListsEmpty() const;
    tp::doc::DocumentAmounts& amounts() { return m_amounts; }
    // The header boxes and the form state as the packets take them.
    tp::doc::DocHeader headerValues() const;
    // The balance shown as a debt: the balance box, negative for a prepaid customer.
    tp::Currency shownBalance() const;
    bool prepaidCustomer() const;
    bool creditSettlement() const;

    // ---- controls ----
    QLabel* Label_khmc = nullptr;        // "客户名称：" / "供货商名称："
    QLineEdit* AdvEdit_khmc = nullptr;   // "客户名称："
    QToolButton* SpeedButton_kh = nullptr; // "查找客户"
    QLineEdit* AdvEdit_lxdh = nullptr;   // "联系电话："
    QLineEdit* AdvEdit_lxr = nullptr;    // "联系人："
    QLineEdit* AdvEdit_lxdz = nullptr;   // "联系地址："
    QLabel* Label_qk = nullptr;          // "客户欠款：" / "客户预付："
    QLineEdit* AdvEdit_qk = nullptr;
    QToolButton* SpeedButton_info = nullptr; // "显示详细信息"
    QMenu* PopupMenu_info = nullptr;     // "客户详细信息", "客户账务信息"
    QWidget* Panel_detail = nullptr;     // hidden customer detail row
    QLineEdit* AdvEdit_khlx = nullptr;   // "客户类型："
    QLineEdit* AdvEdit_khbz = nullptr;   // "备注："
    QLineEdit* AdvEdit_ywy = nullptr;    // "业务员："
    QPushButton* Button_hide = nullptr;  // "隐藏详细信息"
    QDateEdit* DateTimePicker_djrq = nullptr; // "单据日期："
    QLabel* Label_ck = nullptr;
    QComboBox* AdvComboBox_ck = nullptr;   // warehouse
    QComboBox* AdvComboBox_jbr = nullptr;  // "经办人："
    QToolButton* SpeedButton_jbr = nullptr; // "+"
    QComboBox* AdvComboBox_fkfs = nullptr; // "付款方式："
    QToolButton* SpeedButton_fkfs = nullptr; // "+"
    QCheckBox* CheckBox_hkrq = nullptr;  // "还款日期"
    QDateEdit* DateTimePicker_hkrq = nullptr;
    QPushButton* SpeedButton_add = nullptr;   // "添加商品"
    QPushButton* SpeedButton_edit = nullptr;  // "修改商品"
    QPushButton* SpeedButton_del = nullptr;   // "删除商品"
    QPushButton* SpeedButton_print = nullptr; // "打印单据"
    QPushButton* SpeedButton_other = nullptr; // "其它操作"
    QLabel* Label_ch = nullptr;
    QLineEdit* AdvEdit_ch = nullptr;     // "串号(F2)："
    QLineEdit* AdvEdit_bdzk = nullptr;   // "本单折扣(F3)："
    DBGridEh* DBGridEh1 = nullptr;
    // with two lists
    QTabWidget* PageControl1 = nullptr;
    DBGridEh* DBGridEh2 = nullptr;
    QComboBox* AdvComboBox_ck2 = nullptr;
    QLineEdit* AdvEdit_ch2 = nullptr;
    QMenu* PopupMenu1 = nullptr;         // the grid menu
    QLineEdit* AdvEdit_fph = nullptr;    // "发票号："
    QLineEdit* AdvEdit_bz = nullptr;     // "备注："
    QCheckBox* CheckBox2 = nullptr;      // "保存后打印单据"
    QPushButton* Button_save = nullptr;  // "保存(F5)"
    QPushButton* Button_exit = nullptr;  // "退出(Esc)"
    QPushButton* Button_import = nullptr; // "导入Excel"
    QAction* N_bdzk = nullptr;           // "本单折扣"
    QAction* N_link = nullptr;           // DocumentConfig::linkCommand
    QWidget* Panel_entry = nullptr;      // every control above

protected:
    explicit TDocumentForm(const DocumentConfig& config, QWidget* parent = nullptr);
    // Runs the opening steps; the subclass' constructor calls it last.
    void finishOpening();

    // ---- hooks ----
    // Step 6 of the checks (before the save prompt); false stops.
    virtual bool formChecks() { return true; }
    // The checks of the posting road that need no server (before the busy cursor).
    virtual bool postingChecks() { return true; }
    // The form's posting method with the line and header packets.
    virtual int postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines,
                             const tp::OleVariant& header) = 0;
    // Follow-ups of a posting (SMS); printing is printPosted.
    virtual void afterPosting(const QString& djid) { Q_UNUSED(djid); }
    virtual void printPosted(const QString& djid) = 0;
    // "打印单据" with at least one line.
    virtual void printOpenDocument() = 0;
    // What the form adds to the header values (the order or sale it was loaded from).
    virtual void addLinks(tp::doc::DocHeader& h) const { Q_UNUSED(h); }
    // The links are dropped (lines emptied, next sheet).
    virtual void clearLinks() {}
    // The serial box's query for a typed text (already trimmed); the frame takes the exact match
    // when there is one, else the first row.
    virtual QString serialQuery(const QString& text) const = 0;
    // Set-up of the goods picker beyond the frame's (the return's mode).
    virtual void preparePicker(TF_SelectSPck& picker) { Q_UNUSED(picker); }
    // The goods picker "添加商品" shows, set up; the frame copies its CDS_Select rows with a goods
    // code. The default is the sales-side picker (TF_SelectSPck, then preparePicker).
    virtual TGoodsPicker* makePicker();
    // The unit price of a unit the serial box found (default: the customer's price level).
    virtual double serialPrice(const tp::ClientDataSet& row);
    // The outcome of a posting's status: true counts as posted; a refusal's message is
    // refusalPrefix(status) + the server's message.
    virtual bool postedStatus(int status) const { return status == 0; }
    virtual QString refusalPrefix(int status) const { Q_UNUSED(status); return m_cfg.postingPrefix; }
    // The grid menu's "单据设置" on the supplier side (the sale's holds the customer panel).
    virtual void documentSettings() {}
    // Whether "添加商品" on the current list needs its warehouse first.
    virtual bool pickerNeedsWarehouse() const { return m_cfg.pickerNeedsWarehouse; }
    // The rights item that lets the line editor change price and discount rate on the current list.
    virtual int lineEditorRight() const { return m_cfg.priceRight; }
    // The amount due from the lines: the footer sum of the (first) list, rounded to four decimals.
    // Runs after every post, delete or close of a list.
    virtual void refreshDue();
    // Each chosen picker row with a goods code becomes a line through this (default: Update_CDS).
    virtual void addPickedLine(tp::ClientDataSet& chosen) { Update_CDS(chosen); }
    // The grid menu's link command and the import.
    virtual void linkCommandTriggered() {}
    virtual void importTriggered() {}
    // The form's own part of the next sheet.
    virtual void nextSheetExtra() {}
    // The document-discount dialog of the grid menu's "本单折扣": the rate, or nothing on cancel.
    virtual std::optional<double> askDocumentDiscount() { return std::nullopt; }
    // The header packet of the posting road (default: InsertData mode 2), ending with the serial rule.
    virtual void buildPostedHeader(tp::ClientDataSet& header, tp::ClientDataSet& lines);
    // The document row (date, warehouse, handler, settlement), for a form's own header boxes.
    QHBoxLayout* documentRow() const { return m_docRow; }
    // The amount row, for a form's own amount boxes.
    QHBoxLayout* amountRow() const { return m_amountRow; }

    // The unit price of a line by the customer's default price level (the row holds
    // P_RetailPrice and P_TradePrice1..3).
    double priceByLevel(const tp::ClientDataSet& row, const QString& pid);
    // Local failure: "本地提示：" + line break + text.
    static void localFailure(const QString& text);
    bool hasRight(int item) const;
    bool checkRight(int item) const;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;
    void SaveGridLayouts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The sale side's prices to choose from: the three trade prices, retail and the customer's last price.
    bool salePrices(const QString& pid, QList<std::pair<QString, double>>& prices);
    void buildControls();
    QString partyName() const;         // the party row's name (empty without the row)
    void offerPrepayment(bool on);     // enables the amounts row's deduction
    void buildMenu();
    void linesChanged();
    void buildListGrid(int list);
    void onSettlementChanged();
    bool runChecks();
    void remember(const QString& key, const QString& value);
    QString remembered(const QString& key) const;
    void focusLater(QWidget* w);
    void closeModalOk();
    bool confirmClose(); // the closing question, asked once

    DocumentConfig m_cfg;
    struct LineList {
        tp::ClientDataSet* ds;
        DBGridEh* grid;
        QComboBox* warehouse;
        QLineEdit* serial;
        QString warehouseMissing;
        tp::doc::LineEditor* editor = nullptr;
    };
    std::vector<LineList> m_lists;
    int m_cur = 0;
    tp::ClientDataSet* m_lines = nullptr; // the current list's dataset
    tp::ClientDataSet* m_header = nullptr;
    tp::ClientDataSet* m_tempHeader = nullptr;
    tp::doc::DocumentAmounts m_amounts;
    tp::doc::PostingRoad m_road;
    tp::doc::PartyRow* m_party = nullptr;
    tp::doc::AmountsRow* m_amountsRow = nullptr;
    bool m_opening = true;
    bool m_savedModal = false;
    bool m_closeConfirmed = false;
    bool m_hadLines = false;
    bool m_sized = false; // opened as a window of its own at its opening size
    QHBoxLayout* m_docRow = nullptr;
    QHBoxLayout* m_amountRow = nullptr;
};

namespace tp::doc {
// Tells the main window's status line that a document of the form with this caption was saved:
// with its number after a posting, without one after a temporary save. The sheet is emptied at
// the same time, so the line says what became of it.
void announceSaved(const QString& caption, const QString& number);
} // namespace tp::doc
