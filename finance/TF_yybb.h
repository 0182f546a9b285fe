#pragma once
// The business report "营业报表": per day or per month the goods taken in and given out, sales
// with their cost, arrears and profit, member top-ups, repairs, customer repayments and the
// turnover; a click on a row fills the tab's detail panel; a row's figures go by SMS to the
// owner's phone list (Sys_Setup.Tel).
#include "client_shell/queries/QueryForm.h"

#include <QDialog>

class QPlainTextEdit;
class QScrollArea;

// "发送短信": the message of a row, the numbers to send it to (editable), 发送 and 退出.
class TF_yybb_sms : public QDialog {
    Q_OBJECT
public:
    explicit TF_yybb_sms(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1 = nullptr; // the message (read-only)
    QPlainTextEdit* Memo2 = nullptr; // the numbers, one a line
    QPushButton* Button1 = nullptr;  // 发送
    QPushButton* Button2 = nullptr;  // 退出
public slots:
    void Button1Click();
};

class TF_yybb : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_yybb(QWidget* parent = nullptr);

    enum { Daily = 0, Monthly = 1 };

    tp::ClientDataSet* CDS_Rb = nullptr;
    tp::ClientDataSet* CDS_Yb = nullptr;
    QToolButton* SpeedButton4 = nullptr; // the month menu of the monthly tab
    QMenu* PopupMenu2 = nullptr;         // 本月, 上月, 本年
    QLabel* Label10 = nullptr;           // 给老板发短信 (daily)
    QLabel* Label13 = nullptr;           // 给老板发短信 (monthly)
    QPushButton* SpeedButton5 = nullptr; // 设置电话 (daily)
    QPushButton* SpeedButton9 = nullptr; // 设置电话 (monthly)
    QWidget* Panel3 = nullptr;           // the phone panel
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* SpeedButton6 = nullptr; // 保存
    QPushButton* SpeedButton7 = nullptr; // 取消

    // The detail panel of a tab and its figure label by caption ("进货入库："; the monthly panel's
    // "当月" captions by their daily text).
    QScrollArea* detailPanel(int tab) const { return m_panels[tab].scroll; }
    QLabel* figure(int tab, const QString& caption) const;
    QPushButton* printButton(int tab) const { return m_panels[tab].print; }

    // The SMS text of a result row (fields as the dataset gives them).
    static QString smsText(int tab, const tp::ClientDataSet& row);

public slots:
    void fillDetail(int tab);
    void printDetail(int tab);
    void sendSms(int tab);
    void showPhonePanel();
    void savePhones();

protected:
    void runQuery(int tab) override;
    void tabChanged(int tab) override;
    QString printTitle(int tab) const override;

private:
    struct Panel {
        QScrollArea* scroll = nullptr;
        QWidget* body = nullptr;
        QPushButton* print = nullptr;
        QHash<QString, QLabel*> figures;
    };
    void buildPanel(int tab);
    // " and <column> ..." limiting a date text to the tab's period on its key length.
    QString period(int tab, const QString& column) const;
    QString keyOf(int tab, const QString& column) const;
    void monthPeriod(int item);
    Panel m_panels[2];
};
