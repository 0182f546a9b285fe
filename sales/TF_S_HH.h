#pragma once
// The exchange "销售换货": goods the customer brings back (first list, CDS_XSTH on the tab
// "选择要退回的商品", into the return warehouse) and goods issued to them (second list, CDS_XS on
// "选择要换出的商品", out of the issue warehouse) in one document, the difference settled either
// way. The frame's two-list variant; always posted at once through Update_Xshh (header, returned
// lines, issued lines; number prefix HH), never saved temporarily. The amount due is
// |issued total − returned total|; the paid box reads "实退金额：" when the shop pays back; the
// header's amounts travel negated then (CDS_HH_DJ, see tp::doc::InsertData).
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/U_Record.h"

class TF_S_HH : public TDocumentForm {
    Q_OBJECT
public:
    explicit TF_S_HH(QWidget* parent = nullptr);

    QLineEdit* AdvEdit_thze = nullptr; // "退回总额："
    QLineEdit* AdvEdit_hcze = nullptr; // "换出总额："

    tp::Currency returnedTotal() const;
    tp::Currency issuedTotal() const;
    bool CheckXyed();
    void Load_PrintData(U_Record::TPrintck& r) const;

protected:
    bool formChecks() override;
    bool postingChecks() override { return CheckXyed(); }
    int postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header) override;
    void printPosted(const QString& djid) override;
    void printOpenDocument() override;
    void addLinks(tp::doc::DocHeader& h) const override;
    QString serialQuery(const QString& text) const override;
    void preparePicker(TF_SelectSPck& picker) override;
    bool pickerNeedsWarehouse() const override { return currentList() == 1; }
    int lineEditorRight() const override { return currentList() == 0 ? 4 : 2; }
    void refreshDue() override;
    void nextSheetExtra() override;
    void keyPressEvent(QKeyEvent* event) override;
};
