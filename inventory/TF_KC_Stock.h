#pragma once
// "库存综合查询": what is in stock where and at what cost, on seven tabs, each with its own
// criteria (warehouse box, text box, category box): stock per goods, the per-warehouse pivot, the
// movement statement, sums per warehouse and per category, in-stock serial units and serial
// movements. From it: the goods detail (TF_KC_MX), the distribution (TF_KC_FB), the serial list
// (TF_Batch), the average-cost change (TF_ChangeCB), the unit edit (TF_xgxx) and disabling a goods.
//
// Nothing is queried when the form opens. Grid layouts: tabs 0, 3, 4, 5, 6 per operator (section
// "F_KC_Stock" + the operator's name), the statement's under "F_KC_Stock"; the pivot is rebuilt by
// every query.
#include "client_shell/queries/QueryForm.h"

#include <array>

class QCheckBox;
class QLabel;

class TF_KC_Stock : public TQueryForm {
    Q_OBJECT
public:
    enum Tab { TabStock = 0, TabPivot, TabMovement, TabWarehouses, TabCategories, TabUnits, TabSerials, TabCount };

    explicit TF_KC_Stock(QWidget* parent = nullptr);

    // ---- criteria, by tab ----
    QComboBox* AdvComboBox4 = nullptr; // tab 0 "仓库名称："
    QComboBox* AdvComboBox1 = nullptr; // tab 1
    QComboBox* AdvComboBox2 = nullptr; // tab 2
    QComboBox* AdvComboBox3 = nullptr; // tab 3
    QComboBox* AdvComboBox5 = nullptr; // tab 5: every warehouse of the business
    QLineEdit* AdvEdit1 = nullptr;     // tab 0 "商品编码或名称："
    QLineEdit* AdvEdit2 = nullptr;     // tab 1
    QLineEdit* AdvEdit3 = nullptr;     // tab 2
    QLineEdit* AdvEdit4 = nullptr;     // tab 5 "商品编码或串号："
    QLineEdit* AdvEdit5 = nullptr;     // tab 6 "输入串号信息："
    QCheckBox* CheckBox1 = nullptr;    // tab 0 "隐藏0库存商品"
    // the category box and its ">" of tabs 0, 2, 4, 5 (null on the others)
    std::array<QLineEdit*, TabCount> CategoryEdit{};
    std::array<QToolButton*, TabCount> CategoryButton{};
    std::array<QPushButton*, TabCount> QueryButton{}; // each tab's "查询"

    // ---- toolbar ----
    QPushButton* SpeedButton_fb = nullptr; // "商品分布" (F6)
    QPushButton* SpeedButton_mx = nullptr; // "查看明细" (F4)
    QPushButton* SpeedButton_cb = nullptr; // "调整均价" (F7), tab 0 only
    QPushButton* SpeedButton_ch = nullptr; // "串号查询" (F5)
    QLabel* StatusBar1 = nullptr;

    tp::ClientDataSet* CDS_Stock = nullptr;
    tp::ClientDataSet* CDS_Kcfb = nullptr; // the pivot
    tp::ClientDataSet* CDS_StockBD = nullptr;
    tp::ClientDataSet* CDS_Ckhz = nullptr;
    tp::ClientDataSet* CDS_Lbhz = nullptr;
    tp::ClientDataSet* CDS_Chkc = nullptr;
    tp::ClientDataSet* CDS_Chbd = nullptr;

    // The tab's own category in-list ("" for every category).
    QString categoryOf(int tab) const { return m_category.at(size_t(tab)); }
    // The Grid.ini section of the per-operator layouts: "F_KC_Stock" + the escaped operator name.
    static QString operatorSection();
    // The stock in the auxiliary unit and the unit: with a factor of 0 or 1 the quantity and the
    // unit, else the whole auxiliary units and the auxiliary unit, then the rest and the unit
    // (25 with 12 a box: "2箱1个").
    // The statement of tab 0 for its criteria as they stand.
    QString stockStatement() const;
    static QString unitText(double quantity, int factor, const QString& unit, const QString& auxUnit);

public slots:
    void showDetail();       // "查看明细"
    void showDistribution(); // "商品分布"
    void showSerials();      // "串号查询"
    void changeCost();       // "调整均价"
    void editUnit();         // tab 5 "修改信息"
    void showMovement();     // tab 6: the clicked movement's document
    void disableGoods();     // tab 0 "禁用该商品"
    void copyCode();         // tab 0 "复制编号"
    void copyName();         // tab 0 "复制名称"
    void copySerial();       // tabs 5 and 6 "复制串号"

protected:
    void runQuery(int tab) override;
    void tabChanged(int tab) override;
    void categoryChosen(const QString& filter, const QString& caption) override;
    void SaveGridLayouts() override;

private:
    QWidget* criteriaRow(int tab);
    QComboBox* warehouseBox(int tab, const char* name, bool everyWarehouse);
    QLineEdit* textBox(int tab, const char* name, const QString& label);
    void categoryBox(int tab);
    QLineEdit* tabText(int tab) const;
    QComboBox* tabWarehouses(int tab) const;
    // " and column = chosen" or " and column in (the box's warehouses)"
    QString warehouseCondition(int tab, const QString& column) const;
    QString categoryCondition(int tab, const QString& column) const;
    // (code, name, short code, barcode ... like the text), "" for a blank text
    static QString textCondition(const QLineEdit* box, const QStringList& columns);
    void queryStock();
    void queryPivot();
    void queryMovement();
    void queryWarehouses();
    void queryCategories();
    void queryUnits();
    void querySerials();
    // The goods of the current row of tabs 0 to 2: code, name and its total quantity; false
    // elsewhere or on an empty list.
    bool currentGoods(QString& pid, QString& name, double& quantity) const;

    std::array<QString, TabCount> m_category;
    QStringList m_pivotWarehouses; // the box's warehouses the pivot's positions were made for
    bool m_ready = false;
};
