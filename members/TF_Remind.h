#pragma once
// "提醒查询": sales whose repayment is due, customers who have not bought for a while or spent
// little, goods above or below their stock limits, goods whose shelf life ends soon, and members
// whose solar or lunar birthday is near. The repayment, customer and birthday lists hand their
// phones to the SMS window. Opened by the toolbar (F6) and, when [F_Remind] CheckBox1 is on, one
// second after start-up.
#include <QDate>
#include <QDialog>

class DBGridEh;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
namespace tp {
class ClientDataSet;
}

class TF_Remind : public QDialog {
    Q_OBJECT
public:
    explicit TF_Remind(QWidget* parent = nullptr);
    ~TF_Remind() override;

    enum Page { PageRepay, PageCustomers, PageStock, PageExpiry, PageBirthday };

    QPushButton* Btn_Export = nullptr;
    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_View = nullptr;
    QPushButton* Btn_Exit = nullptr;
    QCheckBox* CheckBox1 = nullptr; // 系统启动时显示该窗口
    QTabWidget* PageControl1 = nullptr;

    // 客户还款提醒
    QRadioButton* RadioRepay[4] = {}; // today, overdue, all, near
    QLineEdit* Edit_RepayDays = nullptr;
    QPushButton* Btn_RepayQuery = nullptr;
    QPushButton* Btn_RepaySms = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_hk = nullptr;
    // 客户销售提醒
    QCheckBox* CheckBox_Days = nullptr;
    QLineEdit* Edit_Days = nullptr;
    QCheckBox* CheckBox_Amount = nullptr;
    QLineEdit* Edit_Amount = nullptr;
    QPushButton* Btn_CustQuery = nullptr;
    QPushButton* Btn_CustSms = nullptr;
    DBGridEh* DBGridEh2 = nullptr;
    tp::ClientDataSet* CDS_kh = nullptr;
    // 库存报警提醒
    QLineEdit* Edit_Goods = nullptr;
    QComboBox* ComboBox_Alarm = nullptr;
    QPushButton* Btn_StockQuery = nullptr;
    DBGridEh* DBGridEh3 = nullptr;
    tp::ClientDataSet* CDS_kc = nullptr;
    // 商品过期提醒
    QComboBox* ComboBox_Ware = nullptr;
    QRadioButton* RadioExpiry[2] = {}; // within days, expired
    QLineEdit* AdvEdit5 = nullptr;
    QLabel* Label_ExpiryDays = nullptr;
    QPushButton* Btn_ExpiryQuery = nullptr;
    DBGridEh* DBGridEh4 = nullptr;
    tp::ClientDataSet* CDS_gq = nullptr;
    // 会员生日提醒
    QRadioButton* RadioBirth[3] = {}; // today, near, after
    QLineEdit* Edit_NearDays = nullptr;
    QLineEdit* Edit_AfterDays = nullptr;
    QPushButton* Btn_BirthQuery = nullptr;
    QPushButton* Btn_BirthSms = nullptr;
    DBGridEh* DBGridEh5 = nullptr;
    tp::ClientDataSet* CDS_sr = nullptr;

    void queryRepay();
    void queryCustomers();
    void queryStock();
    void queryExpiry();
    void queryBirthdays();
    void massSms(int page);
    void viewDocument();
    void exportPage();
    void printPage();

    // The condition on a "mm-dd" text column for a birthday range: from the value of `from` to the
    // value of `to` (both included), wrapping past the year's end.
    static QString birthdayRange(const QString& column, const QString& from, const QString& to);
    // The day the lists count from (today; tests move it).
    static void setToday(const QDate& day);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    DBGridEh* currentGrid() const;
    QMenu* gridMenu(DBGridEh* grid, bool viewDocuments);
    bool m_shown = false;
};
