#pragma once
// "批量调价": the promotional price of several goods at once, as rates: the retail discount and,
// with the special price, the normal and the member rate of each goods' retail price. The dialog
// only collects the values; the promotions window saves them (buildPacket, Update_Pltj).
#include <QDialog>

class DecimalEdit;
class QCheckBox;
class QGroupBox;
class QPushButton;
class TPromoValidity;
namespace tp {
class ClientDataSet;
}

class TF_pltj : public QDialog {
    Q_OBJECT
public:
    explicit TF_pltj(QWidget* parent = nullptr);

    struct Goods {
        QString pid;
        double retailPrice = 0;
    };

    QGroupBox* GroupBox1 = nullptr;  // "批量调价(共选择了n个商品)", set by the opener
    DecimalEdit* AdvEdit1 = nullptr; // 零售折扣
    QCheckBox* CheckBox1 = nullptr;  // 启用特价商品
    DecimalEdit* AdvEdit2 = nullptr; // 普通折扣
    DecimalEdit* AdvEdit3 = nullptr; // 会员折扣
    TPromoValidity* Validity = nullptr;
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)

    void setGoodsCount(int n);
    // One promotional-price row per goods: the special prices are the rates times its retail price.
    void buildPacket(tp::ClientDataSet& ds, const QList<Goods>& goods) const;

public slots:
    void Save();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
