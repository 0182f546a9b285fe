#pragma once
// "短信群发": the back office's SMS window, modal. Page "短信设置": the gateway account (log-in,
// balance, password), the automatic log-in, and the switches and templates of the automatic SMS
// (SMS_SYS and their session copies). Pages "会员短信群发" and "客户短信群发" collect numbers from the
// member and customer lists, "自定义短信群发" checks and sends one text to the number list
// Memo_Tel, and "短信发送查询" lists, exports and clears the send log SMS_Record.
//
// Another form hands numbers in through U_Public::OpenSmsWithNumbers (U_SMS.h), which opens this
// window by name and calls its handNumbers.
#include "protocol/Statements.h"

#include <QDialog>
#include <QStringList>

class DBGridEh;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QWidget;
namespace tp {
class ClientDataSet;
}

class TF_SMS : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS(QWidget* parent = nullptr);
    ~TF_SMS() override;

    enum Page { PageSetup, PageMembers, PageCustomers, PageCustom, PageLog };

    // One automatic SMS of the settings page: its switch and its template.
    struct Template {
        QCheckBox* Switch = nullptr;
        QPlainTextEdit* Memo = nullptr;
        QLabel* Counter = nullptr;
        QPushButton* Save = nullptr;
        QPushButton* Clear = nullptr;
        const char* switchColumn;
        const char* textColumn;
        const tp::Statements::Statement* switchStatement;
        const tp::Statements::Statement* textStatement;
        bool* switchCopy;
        QString* textCopy;
    };

    QTabWidget* PageControl1 = nullptr;

    // "短信设置"
    QLineEdit* Edit_Name = nullptr;
    QLineEdit* Edit_Pass = nullptr;
    QComboBox* ComboBox_Net = nullptr;
    QPushButton* Btn_Login = nullptr;
    QPushButton* Btn_Balance = nullptr;
    QPushButton* Btn_Password = nullptr;
    QLabel* Label_Balance = nullptr;
    QCheckBox* CheckBox_Auto = nullptr;
    Template Templates[4]; // birthday, top-up, member purchase, customer purchase
    QPlainTextEdit* Memo_Params = nullptr;

    // "会员短信群发"
    QLineEdit* Edit_hy = nullptr;
    QPushButton* Btn_hyQuery = nullptr;
    QComboBox* ComboBox_hylx = nullptr;
    QPushButton* Btn_hySend = nullptr;
    DBGridEh* DBGridEh_hy = nullptr;
    tp::ClientDataSet* CDS_hy = nullptr;
    QMenu* Menu_hy = nullptr;

    // "客户短信群发"
    QLineEdit* Edit_kh = nullptr;
    QPushButton* Btn_khQuery = nullptr;
    QLineEdit* Edit_khlx = nullptr; // the chosen customer type, "所有客户" at first
    QPushButton* Btn_khlx = nullptr; // ">"
    QWidget* Panel_khlx = nullptr;
    QTreeWidget* TreeView_kh = nullptr;
    QPushButton* Btn_khlxOk = nullptr;
    QPushButton* Btn_khlxCancel = nullptr;
    QPushButton* Btn_khSend = nullptr;
    DBGridEh* DBGridEh_kh = nullptr;
    tp::ClientDataSet* CDS_kh = nullptr;
    QMenu* Menu_kh = nullptr;

    // "自定义短信群发"
    QPlainTextEdit* Memo_Tel = nullptr;
    QLabel* Label_TelCount = nullptr;
    QPushButton* Btn_ImportTxt = nullptr;
    QPushButton* Btn_ImportExcel = nullptr;
    QPushButton* Btn_CheckTel = nullptr; // the link "检查手机号"
    QStackedWidget* Stack_Custom = nullptr; // entry view, result view
    QPlainTextEdit* Memo_SMS = nullptr;
    QLabel* Label_SmsCount = nullptr;
    QPushButton* Btn_Send = nullptr;
    QPushButton* Btn_Exit = nullptr;
    QPushButton* Btn_ContentCheck = nullptr;
    QPushButton* Btn_Back = nullptr;
    QPlainTextEdit* Memo_Result = nullptr;

    // "短信发送查询"
    QDateEdit* Date_From = nullptr;
    QDateEdit* Date_To = nullptr;
    QPushButton* Btn_Period = nullptr;
    QMenu* Menu_Period = nullptr;
    QLineEdit* Edit_Log = nullptr;
    QPushButton* Btn_LogQuery = nullptr;
    QPushButton* Btn_LogExport = nullptr;
    QPushButton* Btn_LogClear = nullptr;
    DBGridEh* DBGridEh_log = nullptr;
    tp::ClientDataSet* CDS_log = nullptr;

    // Adds each non-empty number as one line of the number list and shows "自定义短信群发".
    Q_INVOKABLE void handNumbers(const QStringList& phones);

    // The counter beside a text: "您还可以输入", 60 minus the characters of the trimmed text, "个字".
    static QString counterText(const QString& text);
    // The first refused character (# % & [ ] in this order) the text holds; 0 for none.
    static QChar refusedCharacter(const QString& text);
    // A phone the mass collection takes: trimmed, exactly 11 characters beginning with "1".
    static bool collectable(const QString& phone);
    // A line "检查手机号" passes: empty, or trimmed 11 or 12 characters beginning with "1" or "0".
    static bool legalLine(const QString& line);
    // The gateway address list of a network choice (installation settings, Sys_Setup.ini [SMS]
    // Net0 and Net1; the first defaults to the built-in address).
    static QString networkAddress(int net);

    void login();          // "登录"
    void showBalance();    // "显示余额"
    void changePassword(); // "修改密码"
    void saveTemplate(int i);
    void queryMembers();
    void queryCustomers();
    void chooseCustomerType(); // "确定" of the type panel
    void phonesOnly(int page); // "只显示有电话的…"
    void collectAll(int page); // "群发短信"
    void collectCurrent(int page);
    void checkNumbers();       // "检查手机号"
    bool checkContent(bool announce); // "内容检查"
    void send();               // "发送"
    void importText();
    void importSpreadsheet();
    void queryLog();
    void setLogPeriod(int item); // 0 today, 1 this week, 2 this month, 3 this year, 4 all
    void exportLog();
    void clearLog();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildSetupPage();
    QWidget* buildMemberPage();
    QWidget* buildCustomerPage();
    QWidget* buildCustomPage();
    QWidget* buildLogPage();
    void load();
    void switchClicked(int i, bool on);
    void autoLoginClicked(bool on);
    void updateTelCount();
    DBGridEh* gridOf(int page) const;
    QString m_customerFilter; // the chosen type's codes, empty for every customer
};

// "修改密码" of the SMS account.
class TF_SMS_Pass : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Pass(QWidget* parent = nullptr);
    QLineEdit* Edit_Old = nullptr;
    QLineEdit* Edit_New = nullptr;
    QLineEdit* Edit_Confirm = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Exit = nullptr;
    void confirm(); // "确认修改"
};

// "导入手机号" from a text file, its numbers split at the chosen separator.
class TF_SMS_Txt : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Txt(QWidget* parent = nullptr);
    QPushButton* Btn_File = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label_Count = nullptr;
    QRadioButton* Radio[5] = {}; // 回车, 逗号, 分号, 空格, 其它
    QLineEdit* Edit_Other = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Exit = nullptr;
    // Loads the file into the memo; false (with the error shown, the memo kept) when unreadable.
    bool loadFile(const QString& fileName);
    void applySeparator(int choice);
    void otherSeparatorLeft();
    QString loaded; // the loaded file's trimmed text

private:
    void split(const QString& separator);
};

// "导入手机号" from one column of a spreadsheet's first sheet.
class TF_SMS_Excel : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Excel(QWidget* parent = nullptr);
    ~TF_SMS_Excel() override;
    QPushButton* Btn_File = nullptr;
    QLineEdit* Edit_Column = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label_Count = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Exit = nullptr;
    bool openFile(const QString& fileName);
    void readColumn();

private:
    struct Book;
    Book* m_book = nullptr;
};

// "共有", the number of lines, "个电话".
QString smsPhoneCountText(const QString& text);
