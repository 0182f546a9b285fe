#pragma once
// "商品明细": the stock movements of one goods over a period, by warehouse and document type, with
// the document viewer. Opened modally by the movement summary and the stock overview:
//     TF_KC_MX dlg(this);
//     dlg.P_ID = goods;
//     dlg.AdvComboBox_ck->setCurrentIndex(openersWarehousePosition); // "所有仓库" first, as theirs
//     dlg.setGoods(name, closingQuantity);
//     dlg.exec();
// Its movements are listed when it is shown and on every query.
#include "client_shell/queries/QueryForm.h"

class QLabel;

class TF_KC_MX : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_KC_MX(QWidget* parent = nullptr);

    QString P_ID;                      // the goods, set by the opener
    QComboBox* AdvComboBox_lx = nullptr; // "单据类型："
    QLabel* Label_spmc = nullptr;      // the goods name after "商品名称："
    QLabel* Label_kcsl = nullptr;      // the quantity after "库存数量："
    tp::ClientDataSet* CDS_MX = nullptr;

    // The opener's captions: the goods name and its quantity in the shortest general form.
    void setGoods(const QString& name, double quantity);

    // The movement kinds a document type of the box lists ("" for "所有单据").
    static QString typeKinds(int typeIndex);
    // The incoming and outgoing quantity of a movement row as SQL over the alias's zt, sl, Unit_SL.
    static QString incomingSql(const QString& alias);
    static QString outgoingSql(const QString& alias);

public slots:
    void viewDocument(); // "查看单据"
    void copySerial();   // "复制串号"

protected:
    void runQuery(int tab) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};
