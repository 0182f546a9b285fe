#pragma once
// The query window of posted documents of one side, over a period, in four tabs: by document (with
// the lines of the current one below), by goods, line by line and by goods category. View and
// print, reverse posting and deletion with a reason; as the return's chooser (setChooser) only the
// document tab with "选中" in the place of "删除单据". What differs between the sales and the
// purchase side is described once in a DocumentQuerySide; the statements are the window's own.
#include "client_shell/widgets/DBGridEh.h"
#include "QueryForm.h"
#include "protocol/Rights.h"

#include <QList>
#include <QStringList>

class TServerMethods1Client;
namespace tp {
class OleVariant;
}

namespace tp::query {

struct DocumentQuerySide {
    using Post = int (TServerMethods1Client::*)(const QString&, QString&, const tp::OleVariant&);

    TQueryForm::Setup setup;
    QStringList tabCaptions; // documents, goods, lines, categories
    QStringList dataSets;    // documents, the current document's lines, goods, lines, categories
    // columns of the documents grid, the lines below it, goods, lines, categories
    QList<GridColumn> documentColumns, detailColumns, goodsColumns, lineColumns, categoryColumns;

    int saleKind = 4, returnKind = 5; // the movement kinds of the side's sheet and its return
    // the category tab's folded columns: the sheet's quantity and amount, then the return's
    QString saleQty, saleAmount, returnQty, returnAmount;
    bool categoryAmountsMoney = false; // amounts folded as money (else as plain numbers)

    bool viewOnEveryTab = false;    // "查看单据" also in the goods and category tabs' menus
    bool commandsFollowTab = false; // "反结账" and "删除单据" only enabled on the documents tab

    QString amountField;    // the document's amount the reverse request carries
    QString partyField;     // the document's party name
    QString partyCaption;   // its caption in the reverse-posting prompt
    QString returnedField;  // set once the document was returned against
    QString notChoosable;   // the chooser's refusal of a row that is no sheet
    QString alreadyReturned; // its refusal of a sheet returned before
    QString tillPrefix;     // numbers the till wrote: not deleted here ("" none)
    tp::Rights::Item reverseRight{}, deleteRight{};
    Post reverse = nullptr, remove = nullptr;
};

} // namespace tp::query

class TDocumentQuery : public TQueryForm {
    Q_OBJECT
public:
    enum TabIndex { TabDocuments = 0, TabGoods = 1, TabLines = 2, TabCategories = 3 };

    explicit TDocumentQuery(const tp::query::DocumentQuerySide& side, QWidget* parent = nullptr);

    // 0 query, 1 chooser (hides the other tabs and "删除单据", shows "选中").
    int TH_ZT() const { return m_thzt; }
    void setChooser();

    QPushButton* SpeedButton_Fjz = nullptr;    // "反结账"
    QPushButton* SpeedButton_Delete = nullptr; // "删除单据"
    QPushButton* SpeedButton_Select = nullptr; // "选中" (chooser only)

    // The statement a tab runs with the criteria as they stand.
    virtual QString tabStatement(int tab) const = 0;
    // The statement of the lines of document `id` (the documents tab's detail).
    virtual QString linesStatement(const QString& id) const = 0;

public slots:
    void showLines();      // the lines of the current document
    void viewDocument();   // "查看单据"
    void reversePosting(); // "反结账"
    void deleteDocument(); // "删除单据"
    void choose();         // "选中"
    void documentLines();  // "查看本单明细"
    void goodsLines();     // "查看该商品明细"

protected:
    void runQuery(int tab) override;
    void tabChanged(int tab) override;

private:
    // The side's reverse or delete call for the current document with bz; true on status 0.
    bool sendRequest(bool deletion, const QString& bz);
    void drillToLines(const QString& text);
    tp::ClientDataSet& documents() const { return *dataSet(TabDocuments); }

    tp::query::DocumentQuerySide m_side;
    int m_thzt = 0;
};
