#pragma once
// The start-up wizard "选择联网方式": network mode, account set, refresh of the local data, log-in.
// It ends with OK only from the log-in page; any cancel ends the program.
#include "server_access/ClientDataSet.h"
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class DBGridEh;

namespace pos {

class TForm1;

class TF_dl_zt : public QDialog {
    Q_OBJECT
public:
    enum Page { PageNet, PageAccount, PageRefresh, PageLogin };
    explicit TF_dl_zt(TForm1* form, QWidget* parent = nullptr);

    int page() const;
    void showPage(Page p);

    // the buttons' actions
    void testConnection();
    void nextFromNet();
    void nextFromAccount();
    void startRefresh();
    void gotoLogin();
    void login();
    void back();

    QRadioButton* RadioButton_lw = nullptr; // on-line
    QRadioButton* RadioButton_dw = nullptr; // off-line
    QLabel* Label_note = nullptr;
    QLineEdit* Edit_server = nullptr;
    QLineEdit* Edit_port = nullptr;
    QCheckBox* CheckBox_noUpdate = nullptr;
    QCheckBox* CheckBox_groups[6] = {};
    QPlainTextEdit* Memo_log = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QComboBox* ComboBox_czy = nullptr;
    QLineEdit* Edit_pass = nullptr;
    QLabel* Label_status = nullptr;
    QLabel* Label_update = nullptr; // the link "更新本地数据库"
    DBGridEh* DBGridEh_zt = nullptr;

    // The refresh of the local data (download), run by "开始更新数据(F5)"; none is linked in yet.
    static std::function<bool(const bool groups[6], QPlainTextEdit* log, QProgressBar* bar)> updateClient;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void takeAccount();
    void afterConnected();
    void showBranch();
    void step(const QString& caption);

    TForm1* m_form;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_next[4] = {};
    QPushButton* m_back[4] = {};
    QPushButton* m_test = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_skip = nullptr;
    // the refresh asked for on its page: the server hands its tables to a logged-in operator
    // only, so it runs once the log-in has passed
    bool m_refreshPending = false;
    bool m_refreshGroups[6] = {};
};

// Log-in of the next cashier ("用户登录"), opened by the shift handover.
class TF_Login : public QDialog {
    Q_OBJECT
public:
    explicit TF_Login(TForm1* form, QWidget* parent = nullptr);
    void login();
    QComboBox* ComboBox_czy = nullptr;
    QLineEdit* Edit_pass = nullptr;
    QLabel* Label_status = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TForm1* m_form;
};

// Checks the operator box; false after the message (the box focused).
bool checkOperatorChoice(QComboBox* box);

} // namespace pos
