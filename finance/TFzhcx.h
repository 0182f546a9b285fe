#pragma once
// The business history "经营历程": every posted document of a period in one list, sales-side and
// purchase-side heads with their amounts and stock documents valued at their lines, each opening
// the print preview of its kind.
#include "client_shell/queries/QueryForm.h"

class TFzhcx : public TQueryForm {
    Q_OBJECT
public:
    explicit TFzhcx(QWidget* parent = nullptr);

    tp::ClientDataSet* CDS_DJ = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // 单据类型

    // The movement kinds of a document type of AdvComboBox1 ("" for 所有单据), as an in-list.
    static QString kindsOfType(int typeIndex);
    static QStringList typeNames();

public slots:
    // The current row's document in the print preview of its movement kind; splits, bundles and an
    // empty list open nothing.
    void viewDocument();

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};
