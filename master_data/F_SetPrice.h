#pragma once
// Batch price change ("批量调价"): sets any of the nine prices of every goods of the goods list's
// current result by one formula per price (another price or the average cost, times a percentage,
// plus or minus an amount), in table order. The goods go in batches: one cost query and one
// statement per formula for each batch, instead of one round trip per goods and formula.
#include <QDialog>
#include <QHash>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
namespace tp {
class ClientDataSet;
}

class TF_SetPrice : public QDialog {
    Q_OBJECT
public:
    // goods: the goods list's dataset (field P_ID), walked and left on the row it was on.
    explicit TF_SetPrice(tp::ClientDataSet* goods, QWidget* parent = nullptr);

    static constexpr int kRows = 9;
    QComboBox* Source[kRows] = {};   // ComboBox_Src1..9: "", the nine prices, "成本价"
    QComboBox* Operator[kRows] = {}; // ComboBox_Op1..9: "*", "+", "-"
    QSpinBox* Value[kRows] = {};     // SpinEdit1..9: whole numbers from 0
    QLabel* Percent[kRows] = {};     // "%" after a "*" row
    QPushButton* Button1 = nullptr;  // 确定
    QPushButton* Button2 = nullptr;  // 退出

    // Goods per batch.
    static constexpr int kBatch = 500;

    // Sends the statements of one formula row for a batch of goods: one for the batch from another
    // price, one per goods from its cost (costs by code, absent: 0) for the "成本价" source; nothing
    // for a row without a source. A failure is shown and the walk goes on.
    void send(int row, const QStringList& codes, const QHash<QString, double>& costs) const;

public slots:
    void Apply();

private:
    // The average cost over all warehouses of each of these goods that has stock rows.
    QHash<QString, double> averageCosts(const QStringList& codes) const;
    tp::ClientDataSet* m_goods;
};
