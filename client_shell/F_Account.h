#pragma once
// The account-set chooser and the choice of the account set.
#include "server_access/ClientDataSet.h"

#include <QDialog>

class DBGridEh;
class QLabel;
class QPushButton;

class TF_Account : public QDialog {
    Q_OBJECT
public:
    explicit TF_Account(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* ClientDataSet1 = nullptr;
    QPushButton* Button1 = nullptr; // 确定(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)
    int Tag = 0;                    // 0 at start-up, 1 from the status bar

    // Starts the grid on the first row (after the list was copied in).
    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace U_Public {

// Chooses the account set: zt 0 at start-up (without the chooser when there is exactly one, or one
// marked as default), 1 from the status bar (always the chooser). True when one was chosen; then
// Client_Database is its S_Name and the status bar shows its DB_Name.
bool Select_Account(int zt);

} // namespace U_Public
