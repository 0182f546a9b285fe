#pragma once
// The operator login: the dialog, the server-side login and the operator's session globals.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
namespace tp { class ClientDataSet; }

class TF_Login : public QDialog {
    Q_OBJECT
public:
    // Refills DM->CDS_Czy with the operators allowed in the back office and lists them.
    explicit TF_Login(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // operator
    QLineEdit* AdvEdit1 = nullptr;     // password
    QLabel* Label4 = nullptr;          // the operator's branch
    QToolButton* AdvShapeButton1 = nullptr; // OK
    QToolButton* AdvShapeButton2 = nullptr; // cancel
    int Tag = 0; // 0 at start-up and after an account-set change, 1 at shift handover

    void AdvComboBox1Change();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;
};

namespace U_Public {

// Shows the login dialog (zt 0: start-up and account-set change, cancel ends the program; zt 1:
// shift handover, cancel keeps the previous operator). On OK the status bar shows the operator and
// the branch.
void U_Login(int zt);
// The server-side login of U_Name; true when the server accepted it (status 0, or 5 with its
// message shown).
bool Czy_dl();
// The operator globals from the current row of DM->CDS_Czy, or of the operator's own row that
// the password check answered (the log-in list carries no rights).
void Set_Czy_Qx();
void Set_Czy_Qx(const tp::ClientDataSet& czy);
// Refills Ware_Name with the operator's warehouses (kept as they were when the query fails).
void Get_Ware();

} // namespace U_Public
