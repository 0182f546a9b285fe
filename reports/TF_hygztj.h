#pragma once
// The member tracking "会员跟踪统计": members who have not bought for N days, whose membership ends
// within N days, or whose stored value is at most an amount; their phones go to the mass SMS window.
#include "client_shell/queries/QueryForm.h"

class QComboBox;
class QLineEdit;
class QStackedWidget;

class TF_hygztj : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_hygztj(QWidget* parent = nullptr);

    QComboBox* AdvComboBox1 = nullptr; // 会员消费跟踪 / 会员到期跟踪 / 储值卡余额跟踪
    QStackedWidget* Notebook1 = nullptr;
    QLineEdit* AdvEdit1 = nullptr; // days without a purchase
    QLineEdit* AdvEdit3 = nullptr; // days to the end of membership
    QLineEdit* AdvEdit2 = nullptr; // stored value
    QPushButton* BitBtn7 = nullptr; // 群发短信

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return QStringLiteral("会员跟踪统计"); }
};
