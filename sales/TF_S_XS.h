#pragma once
// The wholesale sale "商品销售": the model document form, a configuration of the document frame
// (client_shell/DocumentFrame.h) with what only the sale does: the credit limit, the
// negative-arrears question, the customer purchase SMS, the order-to-sale, the import and its
// prints. Posted through Save_PfXs (number prefix CK), saved temporarily as kind 4.
//
// Entry points besides the frame's: XSDD_ID (the sales order the sale was made from; posting
// retires it) and loadOrder, which the sales order form calls to ship an order into a sale.
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/U_Record.h"

#include <optional>

class TF_S_XS : public TDocumentForm {
    Q_OBJECT
public:
    explicit TF_S_XS(QWidget* parent = nullptr);

    QString XSDD_ID;

    // The credit-limit test of a posting: true when it may go on.
    bool CheckXyed();
    void Send_KhSms();
    void Load_PrintData(U_Record::TPrintck& r) const;
    // "打开销售订单" (rights item 3.17): the order form as chooser, then loadOrder.
    void OpenOrder();
    // Loads open sales order `orderId`: its customer, warehouse, handler, settlement method,
    // remark and lines; XSDD_ID := the order; the amount paid := its deposit. The date stays.
    bool loadOrder(const QString& orderId);
    // "导入Excel".
    void ImportExcel();

protected:
    bool formChecks() override;
    bool postingChecks() override { return CheckXyed(); }
    int postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header) override;
    void afterPosting(const QString& djid) override;
    void printPosted(const QString& djid) override;
    void printOpenDocument() override;
    void addLinks(tp::doc::DocHeader& h) const override { h.orderId = XSDD_ID; }
    void clearLinks() override { XSDD_ID.clear(); }
    QString serialQuery(const QString& text) const override;
    void linkCommandTriggered() override { OpenOrder(); }
    void importTriggered() override { ImportExcel(); }
    std::optional<double> askDocumentDiscount() override;
};

namespace sales {

// The credit-limit rule of a sale, free of the form: limit (0 = none), whether the balance box
// reads "客户欠款：", the outstanding balance, this sale's arrears and the option Setup_Xyed.
enum class CreditVerdict { Pass, Ask, Refuse };
CreditVerdict creditVerdict(double limit, bool inDebt, tp::Currency balance, tp::Currency arrears, int setupXyed);
// The limit as the messages write it: shortest decimal form, no trailing zeros.
QString limitText(double limit);

// The credit-limit test of a posting (sale, exchange) with its question or refusal; true when the
// posting may go on.
bool checkCredit(TDocumentForm& form);
// A negative arrears is saved as a prepayment: asks first; true to go on.
bool confirmNegativeArrears(TDocumentForm& form);
// The serial box's look-ups: a sold unit (kind 4 still returnable, any warehouse, the number equal
// to the text) and an in-stock unit of `warehouse` whose number contains the text. Both rows carry
// the prices of PartBasic and dj 0, sl 1, dzl 1, bz ' '.
QString soldUnitQuery(const QString& serial);
QString inStockUnitQuery(const QString& fragment, const QString& warehouse);
// The goods picker in return mode: no warehouse (it offers what the customer bought), no stock
// column, captioned with the customer; its query runs.
void prepareReturnPicker(TF_SelectSPck& picker, const QString& customerName);

} // namespace sales
