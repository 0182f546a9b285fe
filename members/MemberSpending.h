#pragma once
// What members bought at the terminal in a period (TF_MemberXF): every sold line, and per member
// the quantity, amount, cost and profit. Both lists are refilled by each query.
#include "client_shell/queries/QueryForm.h"

class QLineEdit;

class TF_MemberXF : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_MemberXF(QWidget* parent = nullptr);
    DBGridEh* DBGridEh1 = nullptr; // 会员消费明细
    DBGridEh* DBGridEh2 = nullptr; // 会员消费汇总
    QLineEdit* AdvEdit2 = nullptr; // 商品编码

protected:
    void runQuery(int tab) override;
};
