#pragma once
// The loss report "商品报损" (TF_Bsd) and the gain report "商品报溢" (TF_Byd): twin configurations
// of the document frame without party, settlement, amounts, save prompt or temporary road. A
// loss writes units out of the chosen warehouse (posted by Save_KcBs, number prefix BS), a gain
// takes units found in excess into it (Save_KcBy, prefix BY). The loss form adds lines from the
// outgoing picker or the serial box (each unit at its own movement price); the gain form from the
// incoming picker, where new serial numbers are typed.
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/U_Record.h"

class TStockSheet : public TDocumentForm {
    Q_OBJECT
public:
    bool isLoss() const { return m_loss; }
    // The print record of the open sheet ("打印单据").
    U_Record::TPrint_Kcbs_by printRecord() const;

protected:
    TStockSheet(bool loss, QWidget* parent);

    int postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header) override;
    void printPosted(const QString& djid) override;
    void printOpenDocument() override;
    QString serialQuery(const QString& text) const override;
    double serialPrice(const tp::ClientDataSet& row) override;
    TGoodsPicker* makePicker() override;
    void addPickedLine(tp::ClientDataSet& chosen) override;

private:
    bool m_loss;
};

class TF_Bsd : public TStockSheet {
    Q_OBJECT
public:
    explicit TF_Bsd(QWidget* parent = nullptr) : TStockSheet(true, parent) {}
};

class TF_Byd : public TStockSheet {
    Q_OBJECT
public:
    explicit TF_Byd(QWidget* parent = nullptr) : TStockSheet(false, parent) {}
};
